#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/NumberSystem.h"
#include "helpers/BuildKind.h"
#include "platform/SqlitePrefStore.h"

// The game killed at random moments while it plays, saves, pauses and restarts on a real data
// folder: after every kill the store must open cleanly, pass SQLite's integrity check, and hold a
// balance, levels and statistics no older than what it had committed when the process last
// reported its state. QUILLOW_KILL_ROUNDS sets the number of kills (scripts/kill_soak.sh runs
// many), QUILLOW_KILL_SEED repeats the moments of an earlier run.

namespace quillow {
namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Every step ends with a frame, whose end commits the store, and then a dump: a dump on
// standard output therefore shows what the store had committed. Every step only adds: a grant
// larger than any price (the dearest, the field's last level, is about 4.3e20), purchases and a
// swipe over the field; so no value checked below falls from one commit to the next, and no
// lifetime counter falls either. Pauses and restarts commit through their own paths; every third
// step plays on for longer than the interval at which changed counters are stored.
std::string PlayScript() {
    std::string script = "pref QuillowTutorial int 3\nframes 1\ndump\n";
    // The sanitizer build runs several times slower: a shorter play keeps the test quick there.
    const int steps = kSanitizedBuild ? 12 : 36;
    for (int step = 1; step <= steps; ++step) {
        script += "grant 1e21\ntap 0PROFIT\ntap 0WORKER\ntap 0FIELD\nswipe";
        for (int cell = (step * 7) % 90; cell < (step * 7) % 90 + 10; ++cell) {
            script += " Cell" + std::to_string(cell);
        }
        script += "\nframes 1\ndump\n";
        // Play on with nothing but the farm: counters the step changed must reach the store
        // without a pause or a quit.
        if (step % 3 == 0) {
            script += "wait 11\ndump\n";
        }
        if (step % 6 == 0) {
            script += "background 30\ndump\n";
        }
        if (step % 12 == 0) {
            script += "restart 60\ndump\n";
        }
    }
    return script;
}

unsigned long EnvNumber(const char* name, unsigned long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 10) : fallback;
}

// A scratch data folder, removed afterwards.
struct Folder {
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillow-kill-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

struct Played {
    std::string out;  // standard output up to the end of the process
    bool killed = false;
    int status = -1;
    double seconds = 0.0;
};

// Runs the game's script tool on `folder`; when `killAfter` is given, sends SIGKILL that long
// after the start unless the process ended first. Standard output is read all along, so that the
// game never waits on a full pipe when the kill comes.
Played PlayAndMaybeKill(const std::filesystem::path& folder, const std::filesystem::path& script,
                        std::optional<double> killAfter) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const std::string binary = QUILLOW_BINARY;
    const std::string dataDir = folder.string();
    const std::string scriptPath = script.string();
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl(binary.c_str(), binary.c_str(), "script", scriptPath.c_str(), "--data-dir",
              dataDir.c_str(), "--seed", "5", "--start", "2027-05-01T09:00:00",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    Played run;
    bool open = true;
    char buffer[1 << 16];
    while (open) {
        int waitMs = 100;
        if (killAfter && !run.killed) {
            const double left =
                *killAfter - std::chrono::duration<double>(Clock::now() - start).count();
            if (left <= 0.0) {
                kill(child, SIGKILL);
                run.killed = true;
                continue;
            }
            waitMs = std::max(1, static_cast<int>(left * 1000.0));
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, waitMs) > 0) {
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0) {
                run.out.append(buffer, static_cast<size_t>(n));
            } else {
                open = false;
            }
        }
    }
    close(pipeFds[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A kill that came after the process ended on its own is no kill.
    run.killed = WIFSIGNALED(raw) && WTERMSIG(raw) == SIGKILL;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// The preferences of the last whole dump line: what the store had committed when the process
// last reported. Empty when it reported nothing.
std::optional<Json> LastCommitted(const std::string& out) {
    const size_t end = out.rfind('\n');
    if (end == std::string::npos) {
        return std::nullopt;
    }
    const size_t begin = out.rfind('\n', end - 1);
    const std::string line = out.substr(begin == std::string::npos ? 0 : begin + 1,
                                        end - (begin == std::string::npos ? 0 : begin + 1));
    return Json::parse(line).at("prefs");
}

double Amount(const Json& value) {
    double amount = 0.0;
    if (value.is_string()) {
        EXPECT_TRUE(NumberSystem::TryParseGeneral(value.get<std::string>(), amount)) << value;
    } else {
        amount = value.get<double>();
    }
    return amount;
}

// Track levels by track from "0PROFIT=3,0WORKER=1,...".
std::map<std::string, int> Levels(const std::string& text) {
    std::map<std::string, int> levels;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t comma = text.find(',', pos);
        const std::string item = text.substr(pos, comma - pos);
        const size_t eq = item.find('=');
        if (eq != std::string::npos) {
            levels[item.substr(0, eq)] = std::stoi(item.substr(eq + 1));
        }
        pos = comma == std::string::npos ? text.size() : comma + 1;
    }
    return levels;
}

Json StoreAsJson(const PrefStore& store) {
    Json prefs = Json::object();
    for (const auto& [key, value] : store.Entries()) {
        std::visit([&, k = key](const auto& v) { prefs[k] = v; }, value);
    }
    return prefs;
}

// Every value the player would miss is at least what was committed.
void ExpectNoOlderThan(const Json& stored, const Json& committed, const std::string& what) {
    for (const auto& [key, value] : committed.items()) {
        const bool amount = key == "0Coins" || key == "0Lvl" || key.rfind("Statisticks", 0) == 0;
        if (!amount && key != "0SaveUpdates") {
            continue;
        }
        ASSERT_TRUE(stored.contains(key)) << what << ": " << key << " was committed and is gone";
        if (key == "0SaveUpdates") {
            const auto before = Levels(value.get<std::string>());
            const auto after = Levels(stored.at(key).get<std::string>());
            for (const auto& [track, level] : before) {
                EXPECT_GE(after.count(track) ? after.at(track) : -1, level)
                    << what << ": " << track << " went back";
            }
        } else {
            EXPECT_GE(Amount(stored.at(key)), Amount(value))
                << what << ": " << key << " went back from " << value << " to " << stored.at(key);
        }
    }
}

// The scene values' interval of play within which changed lifetime counters are stored.
double StoreSeconds() {
    std::ifstream in(std::filesystem::path(QUILLOW_SOURCE_DATA_DIR) / "scenes" / "world.json");
    return Json::parse(in).at("statistics").at("storeSeconds").at("value").get<double>();
}

// Each dump of a run against the counters the game counted earlier in the same process: what a
// dump shows committed holds every counter as it stood at least the store interval (and a frame
// or two) before, or as it stood at the quit of the process before. A kill therefore loses at
// most that interval of counting.
void ExpectCountersStoredWithin(const std::string& out, double interval, const std::string& what) {
    struct Seen {
        double time;
        Json counters;
    };
    std::vector<Seen> process;
    Json owed = Json::object();
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line) && lines.good();) {
        const Json dump = Json::parse(line);
        const double time = dump.at("time").get<double>();
        if (!process.empty() && time < process.back().time) {
            // A restart: its quit stored what the process before had counted.
            owed = process.back().counters;
            process.clear();
        }
        for (const Seen& seen : process) {
            if (seen.time <= time - interval - 0.05) {
                owed = seen.counters;
            }
        }
        const Json& prefs = dump.at("prefs");
        for (const auto& [name, value] : owed.items()) {
            const std::string key = "Statisticks" + name;
            const double stored = prefs.contains(key) ? Amount(prefs.at(key)) : 0.0;
            EXPECT_GE(stored, value.get<double>())
                << what << ": at " << time << " s of play " << key << " holds " << stored
                << ", behind the " << value << " counted more than " << interval << " s before";
        }
        process.push_back({time, dump.at("statistics").at("counters")});
    }
}

TEST(KillTest, AKilledGameLeavesAStoreThatOpensWholeWithNothingCommittedLost) {
    const int rounds = static_cast<int>(EnvNumber("QUILLOW_KILL_ROUNDS", kSanitizedBuild ? 4 : 6));
    const auto seed = static_cast<unsigned>(EnvNumber("QUILLOW_KILL_SEED", std::random_device{}()));
    std::cout << "kill rounds " << rounds << ", QUILLOW_KILL_SEED=" << seed << '\n';
    std::mt19937 random(seed);
    Folder folder;
    const auto script = folder.path / "play.script";
    std::ofstream(script) << PlayScript();
    const auto data = folder.path / "data";

    // One whole run first: it shows the script plays through, and how long it takes here.
    const Played whole = PlayAndMaybeKill(data, script, std::nullopt);
    ASSERT_EQ(whole.status, 0) << whole.out.substr(0, 200);
    const double interval = StoreSeconds();
    ExpectCountersStoredWithin(whole.out, interval, "the whole run");
    // Most kills land inside a run, whose length varies a little.
    std::uniform_real_distribution<double> moment(0.0, 0.8 * whole.seconds);

    int killed = 0;
    for (int round = 1; round <= rounds; ++round) {
        const double after = moment(random);
        const std::string what = "round " + std::to_string(round) + ", killed after " +
                                 std::to_string(after) +
                                 " s (QUILLOW_KILL_SEED=" + std::to_string(seed) + ")";
        auto before = SqlitePrefStore::Open(data / "prefs.db");
        ASSERT_TRUE(before.store) << before.error;
        Json committed = StoreAsJson(*before.store);
        before.store.reset();

        const Played run = PlayAndMaybeKill(data, script, after);
        ASSERT_TRUE(run.killed || run.status == 0) << what << ": status " << run.status;
        ExpectCountersStoredWithin(run.out, interval, what);
        killed += run.killed ? 1 : 0;
        if (const auto reported = LastCommitted(run.out)) {
            committed = *reported;
        }

        auto reopened = SqlitePrefStore::Open(data / "prefs.db");
        ASSERT_TRUE(reopened.store) << what << ": " << reopened.error;
        EXPECT_TRUE(reopened.store->RecoveredFrom().empty())
            << what << ": the store was damaged and moved to " << reopened.store->RecoveredFrom();
        EXPECT_TRUE(reopened.store->CheckIntegrity()) << what;
        ExpectNoOlderThan(StoreAsJson(*reopened.store), committed, what);
        if (HasFatalFailure()) {
            return;
        }
    }
    std::cout << killed << " of " << rounds << " rounds ended in a kill\n";
}

}  // namespace
}  // namespace quillow
