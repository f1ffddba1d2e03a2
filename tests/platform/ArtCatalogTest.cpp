/*
 * Fills a scratch folder with small SVG files and checks how a catalog over its art subfolder
 * sizes, finds, pairs and lists them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "helpers/ScratchFolder.h"
#include "platform/ArtCatalog.h"

namespace quillow {
namespace {

void Write(const std::filesystem::path& file, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // catalog looks.
    std::ofstream(file) << text;
}

TEST(ArtCatalogTest, SizesVariantsAndIdsThatWouldLeaveTheFolder) {
    ScratchFolder dir;
    const auto art = dir.path / "art";
    std::filesystem::create_directories(art);
    Write(
        art / "cow.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="20" viewBox="0 0 120 60"></svg>)");
    Write(art / "cow_walk.svg", R"(<svg width="30" height="40"></svg>)");
    Write(art / "blank.svg", "<svg></svg>");
    // Lies beside the art folder, so "../secret" names a real file and must be refused for leaving
    // the folder, not for being absent.
    Write(dir.path / "secret.svg", R"(<svg viewBox="0 0 5 5"></svg>)");
    ArtCatalog catalog(art);

    // The viewBox wins over width and height; without it they serve.
    EXPECT_EQ(catalog.NaturalSize("cow"), (Vec2{120.0f, 60.0f}));
    EXPECT_EQ(catalog.NaturalSize("cow_walk"), (Vec2{30.0f, 40.0f}));
    EXPECT_FALSE(catalog.NaturalSize("blank"));
    for (const char* id : {"", "../secret", "..", "sub/cow", "no_such"}) {
        EXPECT_FALSE(catalog.Exists(id)) << id;
    }
    ASSERT_NE(catalog.Variant("cow", "_walk"), nullptr);
    EXPECT_EQ(*catalog.Variant("cow", "_walk"), "cow_walk");
    // There is no cow_walk_walk, and a missing variant gives null.
    EXPECT_EQ(catalog.Variant("cow_walk", "_walk"), nullptr);
    EXPECT_EQ(catalog.List(), (std::vector<std::string>{"blank", "cow", "cow_walk"}));
}

}  // namespace
}  // namespace quillow
