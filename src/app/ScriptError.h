#pragma once

#include <stdexcept>
#include <string>

#include "platform/MessageText.h"

namespace quillow {

// A script that cannot run as written (a bad line, an unknown object): exit status 2.
class ScriptError : public std::runtime_error {
  public:
    ScriptError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(Escaped(file) + ":" + std::to_string(line) + ": error: " + message) {}
};

// An `expect` whose comparison came out false: exit status 1.
class ExpectFailure : public std::runtime_error {
  public:
    ExpectFailure(const std::string& file, int line, const std::string& message)
        : std::runtime_error(Escaped(file) + ":" + std::to_string(line) +
                             ": expect failed: " + message) {}
};

}  // namespace quillow
