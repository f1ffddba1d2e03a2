/*
 * Puts the same save lines through both codecs and requires the same entries or the same error
 * from each. A recorded line, read from a fixture when the program starts, is the real sample: it
 * is imported, packed again by the other codec and read back, then cut and altered at each
 * position. The packed text may differ between codecs; the decoded entries may not.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/RunQuillow.h"
#include "persistence/SaveTransfer.h"
#include "platform/PrefStore.h"

// The window packs its save line with zlib, the page with our own deflate: each must read the
// other's lines, and refuse the same texts with the same words.
namespace quillow {
namespace {

using Codec = SaveTransfer::Codec;

const std::string kWindowLine =
    process::ReadWhole(QUILLOW_TESTS_DIR "/persistence/fixtures/window-export.txt");

TEST(SaveTransferCodecTest, AWindowsSaveImportsInThePageAndThePagesInTheWindow) {
    const SaveTransfer::Parsed inWindow = SaveTransfer::Parse(kWindowLine, Codec::Default);
    ASSERT_TRUE(inWindow.ok()) << inWindow.error;
    EXPECT_GE(inWindow.entries.size(), 15u) << "a played farm in two worlds";
    const SaveTransfer::Parsed inPage = SaveTransfer::Parse(kWindowLine, Codec::Own);
    ASSERT_TRUE(inPage.ok()) << inPage.error;
    EXPECT_EQ(inPage.entries, inWindow.entries);

    MemoryPrefStore page;
    ASSERT_TRUE(SaveTransfer::Replace(page, inPage.entries));
    const auto pageLine = SaveTransfer::Export(page, nullptr, Codec::Own);
    ASSERT_TRUE(pageLine.has_value());
    EXPECT_NE(*pageLine, kWindowLine) << "packed by the other compressor";
    const SaveTransfer::Parsed backInWindow = SaveTransfer::Parse(*pageLine, Codec::Default);
    ASSERT_TRUE(backInWindow.ok()) << backInWindow.error;
    EXPECT_EQ(backInWindow.entries, inWindow.entries);
}

TEST(SaveTransferCodecTest, ThePageRefusesWhatTheWindowRefusesInTheSameWords) {
    MemoryPrefStore huge;
    // Two MiB of one digit pack into a far shorter line, so the refusal has to come from the
    // decoded size.
    huge.SetString("0Coins", std::string(1 << 21, '7'));
    for (const Codec packer : {Codec::Default, Codec::Own}) {
        const std::string line = *SaveTransfer::Export(huge, nullptr, packer);
        for (const Codec reader : {Codec::Default, Codec::Own}) {
            EXPECT_NE(SaveTransfer::Parse(line, reader).error.find("too large"), std::string::npos);
        }
    }
    // Every cut and every changed letter of a real line.
    const std::string line = kWindowLine.substr(0, kWindowLine.find('\n'));
    for (size_t i = 0; i < line.size(); ++i) {
        std::string changed = line;
        // An A becomes a B and anything else an A, so the text always differs. The cut at i = 0
        // tries the empty text.
        changed[i] = changed[i] == 'A' ? 'B' : 'A';
        for (const std::string& text : {line.substr(0, i), changed}) {
            const SaveTransfer::Parsed window = SaveTransfer::Parse(text, Codec::Default);
            const SaveTransfer::Parsed page = SaveTransfer::Parse(text, Codec::Own);
            EXPECT_EQ(page.error, window.error) << text;
            EXPECT_EQ(page.entries, window.entries) << text;
        }
    }
}

}  // namespace
}  // namespace quillow
