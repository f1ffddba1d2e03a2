/*
 * Asks the dynamic loader which shared libraries it maps for the quillow binary, and fails if SDL2
 * or curl is among them.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/RunQuillow.h"

namespace quillow {
namespace {

// The shared libraries the dynamic loader maps for a program, as ldd lists them.
std::string LoadedLibraries(const std::string& program) {
    const auto out = std::filesystem::temp_directory_path() /
                     ("quillow-libs-" + std::to_string(::getpid()) + ".txt");
    // With this variable set, the glibc loader prints the library list and exits before main runs,
    // so the tool itself does nothing here.
    const std::string command =
        "LD_TRACE_LOADED_OBJECTS=1 '" + program + "' > '" + out.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string listed = process::ReadWhole(out);
    std::filesystem::remove(out);
    return listed;
}

TEST(HeadlessProgramTest, TheToolsStartWithoutTheWindowsLibraries) {
    const std::string listed = LoadedLibraries(QUILLOW_BINARY);
    // An empty listing would pass both absence checks below, so finding libc first proves that
    // there is a listing to search.
    ASSERT_NE(listed.find("libc.so"), std::string::npos) << listed;
    for (const char* library : {"libSDL2", "libcurl"}) {
        EXPECT_EQ(listed.find(library), std::string::npos) << library << " in\n" << listed;
    }
}

}  // namespace
}  // namespace quillow
