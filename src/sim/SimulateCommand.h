#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace quillow {

struct GameBinding;

// `quillow simulate`: plays the game headless under a strategy and writes what happened (a
// per-second table, an events table, an HTML report), or compares two earlier tables.
class SimulateCommand {
  public:
    // Adds the command and its options to the command line.
    explicit SimulateCommand(CLI::App& app);

    bool parsed() const;
    // Exit status: 0 done, 2 for a usage error or a file that cannot be read or written.
    int Run(const GameBinding& game, std::ostream& out, std::ostream& err) const;

  private:
    CLI::App* command_ = nullptr;
    double minutes_ = 60.0;
    std::string sessions_;
    int days_ = 1;
    int fps_ = 30;
    std::string strategy_ = "greedy";
    std::string videos_ = "none";
    double videoSeconds_ = 30.0;
    std::optional<uint64_t> seed_;
    std::optional<std::string> start_;
    std::vector<std::string> dataDirs_;
    std::string csv_;
    std::string events_;
    std::string report_;
    std::vector<std::string> compare_;
    bool progress_ = false;
};

}  // namespace quillow
