/*
 * Runs the quillow binary through the shell and returns its exit status and both output streams as
 * strings. Input and output pass through files in a temporary folder made for the one call and
 * removed before it returns, so the caller has nothing to clean up.
 */
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quillow::process {

struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the built quillow binary with `args`, feeding `input` on standard input, in the folder
// `workingDir` (the test's own when empty).
inline ProcessResult RunQuillow(const std::vector<std::string>& args, const std::string& input = "",
                                const std::filesystem::path& workingDir = {}) {
    // The process id keeps test programs running side by side apart, and the counter keeps the
    // calls within one program apart.
    static int calls = 0;
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("quillow-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(++calls));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "in", std::ios::binary) << input;
    const auto quote = [](const std::string& s) {
        std::string q = "'";
        for (char ch : s) {
            // A single quote cannot stand inside single quotes, so the string is closed, an
            // escaped quote added and the string reopened: it's becomes 'it'\''s'.
            q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        }
        return q + "'";
    };
    std::string command =
        workingDir.empty() ? std::string() : "cd " + quote(workingDir.string()) + " && ";
    command += quote(QUILLOW_BINARY);
    for (const auto& a : args) {
        command += " " + quote(a);
    }
    command += " <" + quote((dir / "in").string()) + " >" + quote((dir / "out").string()) + " 2>" +
               quote((dir / "err").string());
    const int raw = std::system(command.c_str());
    ProcessResult result;
    // WEXITSTATUS has a meaning only after a normal exit; -1 cannot be mistaken for a real status,
    // which is 0 to 255.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadWhole(dir / "out");
    result.err = ReadWhole(dir / "err");
    std::filesystem::remove_all(dir);
    return result;
}

}  // namespace quillow::process
