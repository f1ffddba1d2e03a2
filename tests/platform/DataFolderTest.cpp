/*
 * Exercises a folder-backed file store in a fresh directory under the system's temporary path. The
 * tests call Prepare first, which returns an error text or nothing, and then write and read by
 * relative name. SetUp and TearDown both remove the directory, so leftovers of an aborted run do
 * not count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/DataFolder.h"

namespace quillow {
namespace {

class DataFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep runs that happen at the same time out of one
        // another's files.
        root = std::filesystem::temp_directory_path() /
               ("quillow-datafolder-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

TEST_F(DataFolderTest, WritesReplaceWholeFilesAndReadBack) {
    DataFolder folder(root);
    ASSERT_FALSE(folder.Prepare().has_value());
    ASSERT_TRUE(folder.Write("/save.txt", "first"));
    // The length is explicit, 6 + 1 + 10 = 17, because a plain C string would end at the nul.
    ASSERT_TRUE(folder.Write("save.txt", std::string("second\0with a nul", 17)));
    EXPECT_EQ(folder.Read("save.txt"), std::string("second\0with a nul", 17));
    EXPECT_FALSE(std::filesystem::exists(root / "save.txt.tmp"));
    EXPECT_FALSE(folder.Read("missing.txt").has_value());
}

TEST_F(DataFolderTest, NamesThatClimbOutOfTheFolderAreRefused) {
    DataFolder folder(root);
    ASSERT_FALSE(folder.Prepare().has_value());
    EXPECT_FALSE(folder.Write("../escape.txt", "x"));
    // The first .. only cancels a; the second steps above the root.
    EXPECT_FALSE(folder.Write("a/../../escape.txt", "x"));
    EXPECT_FALSE(std::filesystem::exists(root.parent_path() / "escape.txt"));
    EXPECT_FALSE(folder.Resolve("").has_value());
}

TEST_F(DataFolderTest, AFolderThatIsAFileGivesAClearError) {
    std::filesystem::create_directories(root);
    std::ofstream(root / "file") << "x";
    auto error = DataFolder(root / "file").Prepare();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find((root / "file").string()), std::string::npos);
}

}  // namespace
}  // namespace quillow
