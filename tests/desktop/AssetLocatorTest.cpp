/*
 * Checks the order in which the game looks for its data folder: the environment setting, the
 * installed share folder beside the executable, then the source tree. The first test passes all
 * places in as arguments and builds them in a temporary folder, so nothing on the machine affects
 * it. The second goes through the real environment variable and the real source data.
 */
#include "platform/AssetLocator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "desktop/DesktopTestSupport.h"

namespace quillow {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A fake install: <root>/bin/quillow beside <root>/share/quillow/art, and a source tree's data/.
struct Layout {
    // Stays first, because members are initialised in declaration order and the paths below are
    // built from it.
    TempDir root;
    fs::path exe = root.path() / "prefix" / "bin" / "quillow";
    fs::path installed = root.path() / "prefix" / "share" / "quillow";
    fs::path source = root.path() / "src" / "data";
    fs::path custom = root.path() / "custom";
    // A place not passed to this function does not exist on disk, which is how a case makes it
    // fail.
    void Make(const fs::path& dataDir) { fs::create_directories(dataDir / "art"); }
    Layout() { fs::create_directories(exe.parent_path()); }
};

TEST(AssetLocatorTest, LooksInOrderAndStopsAtTheFirstDataFolder) {
    // The env flag says whether a setting is given, and envValid whether the folder it names
    // exists.
    struct Case {
        const char* name;
        bool env, envValid, installed, source;
        int expect;  // 0 none, 1 env, 2 installed, 3 source
        size_t tried;
    };
    // The tried column shows where the search stopped. A wrong setting ends it after one place
    // even with the other two present, while the source tree is reached second, after the missing
    // installed folder.
    for (const Case& c : {Case{"setting wins", true, true, true, true, 1, 1},
                          Case{"a wrong setting is not replaced", true, false, true, true, 0, 1},
                          Case{"installed before source", false, false, true, true, 2, 1},
                          Case{"source tree last", false, false, false, true, 3, 2},
                          Case{"nothing anywhere", false, false, false, false, 0, 2}}) {
        SCOPED_TRACE(c.name);
        Layout l;
        if (c.envValid)
            l.Make(l.custom);
        if (c.installed)
            l.Make(l.installed);
        if (c.source)
            l.Make(l.source);
        const auto env = c.env ? std::optional<std::string>(l.custom.string()) : std::nullopt;
        const DataDirSearch s = SearchDataDir(env, l.exe, l.source);
        EXPECT_EQ(s.tried.size(), c.tried);
        // Indexed by expect; slot 0 is a filler for the cases that find nothing.
        const fs::path expected[] = {{}, l.custom, l.installed, l.source};
        if (c.expect == 0) {
            EXPECT_FALSE(s.found.has_value());
        } else {
            ASSERT_TRUE(s.found.has_value());
            // Compares the folders on disk and not the spelling, so a path containing ".." still
            // matches.
            EXPECT_TRUE(fs::equivalent(*s.found, expected[c.expect])) << s.found->string();
        }
    }
}

TEST(AssetLocatorTest, TheErrorNamesWhereItLooked) {
    // The folder exists but has no data in it, so the search must fail even though the source tree
    // could have served.
    TempDir empty;
    ::setenv("QUILLOW_DATA_DIR", empty.path().c_str(), 1);
    std::string error;
    EXPECT_FALSE(FindDataDir(&error).has_value());
    ::unsetenv("QUILLOW_DATA_DIR");
    EXPECT_NE(error.find(empty.path().string()), std::string::npos) << error;
    EXPECT_NE(error.find("QUILLOW_DATA_DIR"), std::string::npos) << error;
    // Without the setting, this test binary finds the source tree's data.
    auto found = FindDataDir(&error);
    ASSERT_TRUE(found.has_value()) << error;
    EXPECT_TRUE(fs::is_directory(*found / "art"));
}

}  // namespace
}  // namespace quillow
