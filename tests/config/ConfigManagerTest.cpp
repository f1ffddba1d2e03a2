/*
 * Feeds JSON text to ConfigManager and checks what reaches its Config: default values with their
 * source, the list of cohorts, and the diagnostic text. A document is either refused whole, with a
 * false result and no change, or accepted, with its unusable members skipped one by one. Many
 * tests therefore load a good document first and then a bad one, so that untouched values can be
 * told from defaults. The later tests cover the helpers that trim the diagnostic text and convert
 * whole numbers, and ConfigHandler, which turns the stored strings into numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/LogCapture.h"
#include "config/ConfigHandler.h"
#include "config/ConfigManager.h"
#include "platform/Ui.h"

namespace quillow {
namespace {

// The record and its diagnostic text, read without a scene.
struct Reader {
    // text is declared before manager, so it is built first and destroyed last, and the pointer
    // stays valid for the manager's whole life. Keep that order.
    Reader() { manager.debugText = &text; }
    Text text;
    ConfigManager manager;
    const parseJSON& config() const { return manager.Config; }
};

// Mixes the accepted spellings on purpose: numbers bare and quoted, a switch, and weights in both
// forms. It also holds names that must not take effect: banner_enabled, ab_test_new_users,
// unknown, and other inside cohort A.
const char* kFullDocument = R"({
  "DefaultValues": {"interstitials_frequency": 250, "interstitials_first_time_delay": "90",
                    "interstitials_first_level_up": 4, "choose_item_panel_PRO_enabled": true,
                    "ab_test_new_users": 0, "banner_enabled": true, "unknown": 1},
  "ABTests": [
    {"id": "A", "CohortWeight": 50, "values": {"interstitials_frequency": 200, "other": 3}},
    {"id": "B", "CohortWeight": "50", "values": {"interstitials_frequency": 400}}
  ]})";

TEST(ConfigManagerTest, AFullDocumentSetsTheRecognisedDefaultsAndTheCohortsInOrder) {
    Reader r;
    ASSERT_TRUE(r.manager.Processjson(kFullDocument));
    // Every value is kept as text, so the JSON true becomes "True". banner_enabled stays "false"
    // and ab_test_new_users stays "100" although the document gives both another value, and
    // unknown is not added.
    const ParamList expected{{"banner_enabled", "false"},
                             {"interstitials_frequency", "250"},
                             {"interstitials_first_time_delay", "90"},
                             {"interstitials_first_level_up", "4"},
                             {"choose_item_panel_PRO_enabled", "True"},
                             {"ab_test_new_users", "100"}};
    EXPECT_EQ(r.config().Paramethers, expected) << "the two unreadable names keep their defaults";
    EXPECT_EQ(r.config().SourceOf("interstitials_frequency"), ConfigSource::Remote);
    EXPECT_EQ(r.config().SourceOf("ab_test_new_users"), ConfigSource::Default);
    ASSERT_EQ(r.config().aBTests.size(), 2u);
    EXPECT_EQ(r.config().aBTests[0].id, "A");
    // The cohort keeps its own 200 beside the default of 250, and the unrecognised name other is
    // dropped.
    EXPECT_EQ(r.config().aBTests[0].Paramethers, (ParamList{{"interstitials_frequency", "200"}}));
    EXPECT_EQ(r.config().aBTests[1].id, "B");
    EXPECT_EQ(r.config().aBTests[1].CohortWeight, 50.0f);
    // The defaults are written out again before each cohort line, and they are the document's
    // defaults: cohort A shows 250 here, not its own 200.
    EXPECT_EQ(r.text.text,
              "\n\n \nAB Tests:"
              "\n interstitials_frequency 250\n interstitials_first_time_delay 90"
              "\n interstitials_first_level_up 4\nchoose_item_panel_PRO_enabled True"
              "\n id A CohortWeight 50"
              "\n interstitials_frequency 250\n interstitials_first_time_delay 90"
              "\n interstitials_first_level_up 4\nchoose_item_panel_PRO_enabled True"
              "\n id B CohortWeight 50\n");
}

TEST(ConfigManagerTest, ADocumentWithoutCohortsKeepsTheEarlierList) {
    Reader r;
    ASSERT_TRUE(r.manager.Processjson(kFullDocument));
    ASSERT_TRUE(r.manager.Processjson(R"({"DefaultValues": {"interstitials_frequency": 10}})"));
    // An empty list counts as no list, so it does not clear the cohorts. This document has no
    // DefaultValues either, which is why the 10 from the previous one remains.
    ASSERT_TRUE(r.manager.Processjson(R"({"ABTests": []})"));
    EXPECT_EQ(r.config().GetValue("interstitials_frequency"), "10");
    ASSERT_EQ(r.config().aBTests.size(), 2u);
    EXPECT_EQ(r.config().aBTests[1].id, "B");
}

TEST(ConfigManagerTest, CohortWeightsReadWithACommaAPointOrAsWholeNumbers) {
    // weight is pasted into the document as raw JSON, so the inner quotes decide whether the
    // reader meets a string or a number.
    struct Case {
        const char* weight;
        float expected;
    };
    const std::vector<Case> cases{{R"("33,3")", 33.3f}, {R"("33.3")", 33.3f}, {"33.3", 33.3f},
                                  {R"("50")", 50.0f},   {"12", 12.0f},        {R"(" 7 ")", 7.0f},
                                  {"0", 0.0f}};
    for (const Case& c : cases) {
        Reader r;
        ASSERT_TRUE(r.manager.Processjson(
            std::string(R"({"ABTests": [{"id": "A", "CohortWeight": )") + c.weight + "}]}"));
        ASSERT_EQ(r.config().aBTests.size(), 1u) << c.weight;
        // The comparison is exact: "33,3" must give the very float that 33.3f is, with the comma
        // read as a decimal point. A weight of 0 is valid and its cohort stays in the list.
        EXPECT_EQ(r.config().aBTests[0].CohortWeight, c.expected) << c.weight;
        EXPECT_TRUE(r.config().aBTests[0].Paramethers.empty()) << "no values, an empty map";
    }
}

TEST(ConfigManagerTest, CohortsThatCannotBeReadAreSkippedAndTheRestKept) {
    Reader r;
    // Thirteen entries, of which only the last two are usable. The call still succeeds, since one
    // bad cohort does not spoil the document. Note that "5e1" is refused as a quoted weight
    // although it would be a legal JSON number.
    ASSERT_TRUE(r.manager.Processjson(R"({"ABTests": [
        {"CohortWeight": 10},
        {"id": "noWeight"},
        {"id": "words", "CohortWeight": "half"},
        {"id": "negative", "CohortWeight": -5},
        {"id": "exponent", "CohortWeight": "5e1"},
        {"id": "twoPoints", "CohortWeight": "1.2.3"},
        {"id": "nan", "CohortWeight": "nan"},
        {"id": "list", "CohortWeight": [50]},
        {"id": "", "CohortWeight": 10},
        {"id": {"x": 1}, "CohortWeight": 10},
        "not an object",
        {"id": 7, "CohortWeight": 20, "values": [1, 2]},
        {"id": "C", "CohortWeight": 30, "values": {"interstitials_frequency": {"deep": 1},
                                                   "interstitials_first_level_up": 2.5}}
    ]})"));
    ASSERT_EQ(r.config().aBTests.size(), 2u);
    EXPECT_EQ(r.config().aBTests[0].id, "7") << "a scalar id is taken by its text";
    // A values member that is a list gives the cohort no parameters, but does not cost it its
    // place.
    EXPECT_TRUE(r.config().aBTests[0].Paramethers.empty());
    EXPECT_EQ(r.config().aBTests[1].id, "C");
    // Inside values the same rule holds for each entry: the nested object is dropped and the 2.5
    // next to it is kept.
    EXPECT_EQ(r.config().aBTests[1].Paramethers,
              (ParamList{{"interstitials_first_level_up", "2.5"}}));
}

TEST(ConfigManagerTest, TextThatIsNotADocumentChangesNothingAndAppendsNothing) {
    // Some of these are valid JSON whose top level is not an object. The last one begins with a
    // good DefaultValues but is never closed: its 1 must not be stored, so nothing may be applied
    // before the whole text has been parsed.
    for (const char* bad : {"", "{", "not json", "[1, 2]", "42", "\"text\"", "null",
                            R"({"DefaultValues": {"interstitials_frequency": 1},)"}) {
        // Starting from the full document makes the check sharper: 250 proves that nothing
        // changed, whereas a reset would show the default of 300.
        Reader r;
        ASSERT_TRUE(r.manager.Processjson(kFullDocument));
        const std::string before = r.text.text;
        EXPECT_FALSE(r.manager.Processjson(bad)) << bad;
        EXPECT_EQ(r.text.text, before) << bad;
        EXPECT_EQ(r.config().GetValue("interstitials_frequency"), "250") << bad;
        EXPECT_EQ(r.config().aBTests.size(), 2u) << bad;
    }
}

TEST(ConfigManagerTest, MembersOfTheWrongKindAreIgnored) {
    Reader r;
    ASSERT_TRUE(r.manager.Processjson(kFullDocument));
    // Both members have the wrong kind, yet the top level is an object, so the call returns true
    // and the earlier values and cohorts remain.
    ASSERT_TRUE(r.manager.Processjson(
        R"({"DefaultValues": [1, 2], "ABTests": {"id": "Z", "CohortWeight": 100}})"));
    EXPECT_EQ(r.config().GetValue("interstitials_frequency"), "250");
    ASSERT_EQ(r.config().aBTests.size(), 2u);
    // A null leaves the earlier 250 in place, while the other two members of the same object are
    // still applied.
    ASSERT_TRUE(r.manager.Processjson(R"({"DefaultValues": {"interstitials_frequency": null,
        "interstitials_first_time_delay": 300.0, "choose_item_panel_PRO_enabled": false}})"));
    EXPECT_EQ(r.config().GetValue("interstitials_frequency"), "250");
    EXPECT_EQ(r.config().GetValue("interstitials_first_time_delay"), "300")
        << "a real is written in the general form";
    EXPECT_EQ(r.config().GetValue("choose_item_panel_PRO_enabled"), "False");
}

TEST(ConfigManagerTest, ADocumentLargerThanAnyWeServeIsRejected) {
    Reader r;
    std::string huge = R"({"DefaultValues": {"interstitials_frequency": ")";
    // The value alone fills the whole size limit, so the text around it pushes the document over.
    // The 300 checked below is the default.
    huge += std::string(ConfigManager::kMaxDocumentBytes, '1');
    huge += "\"}}";
    EXPECT_FALSE(r.manager.Processjson(huge));
    EXPECT_EQ(r.config().GetValue("interstitials_frequency"), "300");
}

// Nested(2) gives "[[]]". depth must not be negative, as the cast to size_t would turn it into a
// huge length.
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

// A document the reader accepts must be safe to walk and print; the log says why it was
// rejected in one short line, never with the value.
TEST(ConfigManagerTest, ADocumentNestedDeeperThanSixtyFourLevelsIsRejectedWhole) {
    // Staying under the size limit matters: the refusal then has to come from the depth check.
    const std::string deep = Nested(65'000);  // about 130 KB, under the size cap
    // The deep value stands in turn as an id, a weight, a default and a member named other. The
    // last shows that depth is judged for the whole document, even where the content is of no use
    // to the reader.
    const std::string cases[] = {
        R"({"ABTests": [{"id": )" + deep + R"(, "CohortWeight": 50}]})",
        R"({"ABTests": [{"id": "X", "CohortWeight": )" + deep + "}]}",
        R"({"DefaultValues": {"interstitials_frequency": )" + deep + "}}",
        R"({"ABTests": [{"id": "X", "CohortWeight": 50}], "other": )" + deep + "}",
        // The object is the first level: 64 brackets inside it make 65.
        R"({"ABTests": [{"id": "X", "CohortWeight": 50}], "other": )" + Nested(64) + "}",
    };
    for (const std::string& document : cases) {
        LogCapture log;
        Reader r;
        ASSERT_TRUE(r.manager.Processjson(kFullDocument));
        const std::string before = r.text.text;
        EXPECT_FALSE(r.manager.Processjson(document)) << document.substr(0, 80);
        EXPECT_EQ(r.text.text, before);
        EXPECT_EQ(r.config().GetValue("interstitials_frequency"), "250");
        ASSERT_EQ(r.config().aBTests.size(), 2u);
        EXPECT_EQ(r.config().aBTests[0].id, "A");
        EXPECT_EQ(log.CountContaining("nests deeper than 64 levels"), 1u);
        // The nested value is about 130,000 characters long, so a line below 200 cannot contain
        // it.
        for (const std::string& line : log.Lines()) {
            EXPECT_LT(line.size(), 200u) << line.substr(0, 200);
        }
    }
    Reader r;
    // 63 brackets and the enclosing object make exactly 64 levels, the deepest document accepted;
    // one more bracket is the last rejected case above.
    EXPECT_TRUE(r.manager.Processjson(
        R"({"ABTests": [{"id": "X", "CohortWeight": 50}], "other": )" + Nested(63) + "}"))
        << "64 levels in all are still read";
    ASSERT_EQ(r.config().aBTests.size(), 1u);
}

// Ids go into analytics event names, the stored cohort, the version label and log lines.
TEST(ConfigManagerTest, CohortIdsWithControlCharactersOrOverSixtyFourCharactersAreSkipped) {
    // Each escape decodes to one character that takes two bytes in UTF-8, so the id has 64
    // characters and 128 bytes. It is accepted, and refused with one more letter, which shows that
    // the limit counts characters and not bytes.
    std::string e64;  // 64 characters of two bytes each
    for (int i = 0; i < 64; ++i) {
        e64 += "\\u00e9";
    }
    // The doubled backslash leaves a JSON escape in the document, so the control character appears
    // only after parsing. Some accepted ids sit right beside refused ones, such as U+200A next to
    // U+200B, so a check that bans a whole block of characters would fail here.
    const struct {
        std::string id;  // as written in the document
        bool kept;
    } cases[] = {
        {"line\\nbreak", false},
        {"\\u001b[31mred", false},
        {"tab\\there", false},
        {"nul\\u0000", false},
        {"del\\u007f", false},
        {"c1\\u0085", false},
        {std::string(65, 'a'), false},
        {std::string(200'000, 'a'), false},
        {e64 + "x", false},
        {std::string(64, 'a'), true},
        {e64, true},
        {"Winter test \\u2744 2", true},
        // Format characters draw nothing or turn the text around: the name could pass for another.
        {"evil\\u202Etxt", false},
        {"\\u202Aembedded", false},
        {"isolate\\u2066", false},
        {"\\u2069", false},
        {"zero\\u200Bwidth", false},
        {"joiner\\u200D", false},
        {"mark\\u200E", false},
        {"arabic\\u061Cmark", false},
        {"soft\\u00ADhyphen", false},
        {"word\\u2060joiner", false},
        {"\\uFEFFbom", false},
        {"line\\u2028separator", false},
        {"tag\\uDB40\\uDC01", false},
        {"interlinear\\uFFF9", false},
        {"hair\\u200Aspace", true},
        {"per mille \\u2030", true},
        {"\\uD83C\\uDF3D corn", true},
    };
    for (const auto& c : cases) {
        LogCapture log;
        Reader r;
        // The valid cohort B follows the tested one, so each case also shows that reading goes on
        // after a refusal: B is last in the list either way, with one entry before it or none.
        const std::string document = R"({"ABTests": [{"id": ")" + c.id +
                                     R"(", "CohortWeight": 50}, {"id": "B", "CohortWeight": 50}]})";
        ASSERT_TRUE(r.manager.Processjson(document)) << c.id.substr(0, 80);
        ASSERT_EQ(r.config().aBTests.size(), c.kept ? 2u : 1u) << c.id.substr(0, 80);
        EXPECT_EQ(r.config().aBTests.back().id, "B");
        EXPECT_EQ(log.CountContaining("cannot name a cohort"), c.kept ? 0u : 1u)
            << c.id.substr(0, 80);
        // Even the id of 200,000 characters has to be reported in a short line, and the characters
        // that got an id refused must not be copied raw into the message.
        for (const std::string& line : log.Lines()) {
            EXPECT_LT(line.size(), 300u) << line.substr(0, 300);
            for (size_t i = 0; i < line.size(); ++i) {
                // char may be signed, and then bytes from 0x80 up would be negative and count as
                // below 0x20. The cast prevents that.
                const auto ch = static_cast<unsigned char>(line[i]);
                // U+0080 to U+009F are written in UTF-8 as 0xC2 followed by 0x80 to 0x9F; U+0085,
                // for example, is C2 85. A following byte never lies below 0x80, so the upper
                // bound is enough.
                const bool c1 = ch == 0xC2 && i + 1 < line.size() &&
                                static_cast<unsigned char>(line[i + 1]) <= 0x9F;
                EXPECT_FALSE(ch < 0x20 || ch == 0x7F || c1)
                    << "a control character reached the log: " << line.substr(0, 80);
                // U+2028 to U+202E and U+2066 to U+2069.
                const bool bidi = ch == 0xE2 && i + 2 < line.size() &&
                                  static_cast<unsigned char>(line[i + 1]) == 0x80 &&
                                  ((static_cast<unsigned char>(line[i + 2]) >= 0xA8 &&
                                    static_cast<unsigned char>(line[i + 2]) <= 0xAE) ||
                                   (static_cast<unsigned char>(line[i + 2]) >= 0xA6 &&
                                    static_cast<unsigned char>(line[i + 2]) <= 0xA9));
                EXPECT_FALSE(bidi) << "a bidi control reached the log: " << line.substr(0, 80);
            }
        }
    }
}

// Values are numbers and switches; one is echoed once per cohort on the diagnostic text.
TEST(ConfigManagerTest, AValueTooLongOrHoldingAControlCharacterIsIgnoredAndTheOldOneStays) {
    // The first two cases stand on either side of the length limit. "True" is kept for a name that
    // holds a number, because this stage checks only length and characters; conversion comes
    // later, in ConfigHandler.
    const struct {
        std::string value;  // as written in the document
        bool kept;
    } cases[] = {
        {std::string(ConfigManager::kMaxValueBytes, '7'), true},
        {std::string(ConfigManager::kMaxValueBytes + 1, '7'), false},
        {std::string(100'000, '7'), false},
        {"12\\u0007", false},
        {"12\\u0085", false},
        {"True", true},
    };
    for (const auto& c : cases) {
        LogCapture log;
        Reader r;
        // The same value is placed in the defaults and in the cohort, so one case tests both
        // paths. The 9 beside it must survive whatever happens to its neighbour.
        const std::string document = R"({"DefaultValues": {"interstitials_frequency": ")" +
                                     c.value +
                                     R"("}, "ABTests": [{"id": "A", "CohortWeight": 100, "values":
               {"interstitials_frequency": ")" +
                                     c.value + R"(", "interstitials_first_level_up": 9}}]})";
        ASSERT_TRUE(r.manager.Processjson(document)) << c.value.substr(0, 80);
        // at() throws if the cohort is absent, which fails the test instead of reading past the
        // end.
        const auto& cohort = r.config().aBTests.at(0);
        if (c.kept) {
            EXPECT_EQ(r.config().GetValue("interstitials_frequency"), c.value);
            EXPECT_EQ(cohort.Paramethers.size(), 2u);
        } else {
            EXPECT_EQ(r.config().GetValue("interstitials_frequency"), "300")
                << c.value.substr(0, 80);
            EXPECT_EQ(cohort.Paramethers, (ParamList{{"interstitials_first_level_up", "9"}}));
            // Two lines are expected because the value is refused twice, once as a default and
            // once inside the cohort.
            EXPECT_EQ(log.CountContaining("interstitials_frequency"), 2u) << c.value.substr(0, 80);
        }
        for (const std::string& line : log.Lines()) {
            EXPECT_LT(line.size(), 300u) << line.substr(0, 300);
        }
    }
}

// Builds a document with cohorts c0, c1 and so on, each of weight 1. Cohorts(2) holds c0 and c1
// with one comma between them, and Cohorts(0) holds an empty list.
std::string Cohorts(size_t count) {
    std::string document = R"({"ABTests": [)";
    for (size_t i = 0; i < count; ++i) {
        document += (i == 0 ? "" : ",") + std::string(R"({"id": "c)") + std::to_string(i) +
                    R"(", "CohortWeight": 1})";
    }
    return document + "]}";
}

TEST(ConfigManagerTest, ACohortListLongerThanTheCapIsIgnoredWholeAndTheEarlierListStays) {
    LogCapture log;
    Reader r;
    ASSERT_TRUE(r.manager.Processjson(kFullDocument));
    // The call succeeds although the list is one too long: the list is ignored, not the document,
    // and it is not cut down to the first 100.
    ASSERT_TRUE(r.manager.Processjson(Cohorts(ConfigManager::kMaxCohorts + 1)));
    ASSERT_EQ(r.config().aBTests.size(), 2u);
    EXPECT_EQ(r.config().aBTests[0].id, "A");
    EXPECT_EQ(log.CountContaining("ABTests lists 101 cohorts, more than the 100 accepted"), 1u);
    // Exactly at the limit the list is accepted, and it replaces the two earlier cohorts instead
    // of joining them.
    ASSERT_TRUE(r.manager.Processjson(Cohorts(ConfigManager::kMaxCohorts)));
    EXPECT_EQ(r.config().aBTests.size(), ConfigManager::kMaxCohorts);
}

TEST(ConfigManagerTest, TheDiagnosticTextKeepsItsNewestLinesWithinTheCap) {
    Text label;
    AppendDebug(&label, "\nfirst line");
    const std::string line = "\n" + std::string(99, 'x');
    // Each line is 100 bytes with its line feed, so a fiftieth of the limit in lines adds up to
    // about twice the limit, and the oldest half has to go.
    for (size_t i = 0; i < ConfigManager::kMaxDebugTextBytes / 50; ++i) {
        AppendDebug(&label, line);
    }
    AppendDebug(&label, "\nnewest \u00e9");
    EXPECT_LE(label.text.size(), ConfigManager::kMaxDebugTextBytes);
    // rfind with position 0 asks whether the text starts with the given string: the cut marker
    // followed by one complete line, so the cut never falls inside a line.
    EXPECT_EQ(label.text.rfind(std::string(ConfigManager::kDebugTextCut) + line, 0), 0u)
        << "whole lines go";
    EXPECT_EQ(label.text.find("first line"), std::string::npos);
    // The ending is 10 bytes: a line feed, six letters, a space and two bytes for the accented
    // letter.
    EXPECT_EQ(label.text.substr(label.text.size() - 10), "\nnewest \u00e9");
    // Three times the limit without a line feed leaves no line boundary to cut at, and the limit
    // must hold all the same.
    AppendDebug(&label, std::string(3 * ConfigManager::kMaxDebugTextBytes, 'y'));
    EXPECT_LE(label.text.size(), ConfigManager::kMaxDebugTextBytes) << "even with no line feed";
    // With no label the call must simply return; there is nothing to check afterwards.
    AppendDebug(nullptr, "nothing to write to");
}

TEST(ConfigManagerTest, WholeNumbersConvertWithinThirtyTwoBits) {
    EXPECT_EQ(ConfigToInt32(" 42 "), 42);
    EXPECT_EQ(ConfigToInt32("-7"), -7);
    EXPECT_EQ(ConfigToInt32("+7"), 7);
    EXPECT_EQ(ConfigToInt32("2147483647"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    EXPECT_EQ(ConfigToInt32("-2147483648"), -2147483647 - 1);
    // Includes the first number beyond each end of the range, and one of twenty digits that would
    // overflow 64 bits as well. Blanks are allowed around a number but not within it.
    for (const char* bad : {"", " ", "-", "2147483648", "-2147483649", "1.5", "12a", "0x10", "1 2",
                            "99999999999999999999"}) {
        EXPECT_FALSE(ConfigToInt32(bad).has_value()) << bad;
    }
}

TEST(ConfigHandlerTest, AppliedValuesAreConvertedAndAValueThatIsNotAWholeNumberChangesNothing) {
    Text text;
    ConfigHandler handler;
    handler.debugText = &text;
    EXPECT_EQ(handler.Value("interstitials_frequency"), 300);
    // The record is filled directly, without a document, so text such as "abc" can reach the
    // handler and test its conversion.
    parseJSON config;
    config.SetParamether("interstitials_frequency", "abc", ConfigSource::Remote);
    config.SetParamether("interstitials_first_time_delay", " 60", ConfigSource::Cache);
    handler.ApplyConfig(config);
    // interstitials_frequency has no line because "abc" did not convert. The delay is printed from
    // the converted number, so the blank in " 60" is gone, and the level shows 3 although this
    // test never set it.
    EXPECT_EQ(text.text, "\ninterstitials_first_time_delay: 60\ninterstitials_first_level_up: 3");
    EXPECT_EQ(handler.Value("interstitials_frequency"), 300);
    // The source stays with the value it belongs to: as "abc" was refused, values[0] still says
    // Default although the entry was marked Remote.
    EXPECT_EQ(handler.values[0].source, ConfigSource::Default);
    EXPECT_EQ(handler.Value("interstitials_first_time_delay"), 60);
    EXPECT_EQ(handler.values[1].source, ConfigSource::Cache);

    text.text.clear();
    handler.ApplyParametherFromABTest("interstitials_frequency", "200");
    handler.ApplyParametherFromABTest("interstitials_first_level_up", "soon");
    handler.ApplyParametherFromABTest("choose_item_panel_PRO_enabled", "False");
    // Cohort values are echoed as raw text whether or not they convert: "soon" appears here, yet
    // the level checked below is still 3. Only the frequency of 200 takes effect, and its source
    // becomes Cohort.
    EXPECT_EQ(text.text,
              "\n\nABTests: interstitials_frequency 200\n\nABTests: interstitials_first_level_up "
              "soon\n\nABTests: choose_item_panel_PRO_enabled False");
    EXPECT_EQ(handler.Value("interstitials_frequency"), 200);
    EXPECT_EQ(handler.values[0].source, ConfigSource::Cohort);
    EXPECT_EQ(handler.Value("interstitials_first_level_up"), 3);
}

}  // namespace
}  // namespace quillow
