/*
 * Drives RunScriptTool inside the test process, with string streams in place of the terminal,
 * against a tiny game built here from engine objects. TestGame binds that game to the runner,
 * BuildWorld fills its scenes, and the fixture's Run feeds in a script and parses each line of
 * output as one JSON dump. The objects record what reached them, so a test can tell which input
 * events and frames a script command produced. Some of that record is static, and it matters which
 * part a restart resets.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameBinding.h"
#include "app/ScriptTool.h"
#include "app/StateDump.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SafeFile.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace quillow {
namespace {

// A small stand-in for the game: a balance saved under "0Coins", a buy control, four field
// cells that record how they were collected, and a few objects to aim wrong at.
int gStarts = 0;  // static, so a restart must reset it

class Bank : public Behaviour<Bank> {
  public:
    // The bank of the current scene. The buy listener and the bindings in TestGame look it up at
    // each call, because a scene load replaces the object.
    static inline Bank* In = nullptr;
    double coins = 0.0;
    // Not saved, unlike the coins, so it is 1 again after each scene load.
    int level = 1;
    Text* label = nullptr;
    std::vector<std::string> log;

    void Awake() override {
        In = this;
        ++gStarts;
        // Reading the store here is what carries the balance across scene loads and restarts. A
        // store without the key gives "0".
        coins = std::stod(platform().prefs->GetString("0Coins", "0"));
        Refresh();
    }
    void OnDestroy() override {
        // If the next scene's bank has woken before this one is destroyed, In already points to
        // the new one and must be left alone.
        if (In == this)
            In = nullptr;
    }
    void OnApplicationPause(bool paused) override {
        log.push_back(std::string(paused ? "pause " : "resume ") +
                      platform().clock->Now().ToIsoLocal());
    }
    void Change(double amount) {
        coins += amount;
        // Saved on each change, as the same text the label shows: 25 less 10 is stored as "15.0",
        // which std::stod reads back in Awake.
        platform().prefs->SetString("0Coins", Json(coins).dump());
        Refresh();
    }
    void Refresh() { label->text = Json(coins).dump(); }
};

class Cell : public Behaviour<Cell>,
             public IPointerClickHandler,
             public IPointerEnterHandler,
             public IBeginDragHandler,
             public IDragHandler,
             public IEndDragHandler {
  public:
    // Shared by all cells: a drag begun on one makes entering the others count as collecting. A
    // drag cut short would leave it set, so resetStatics clears it too.
    static inline bool swipe = false;
    // Points at the fixture's list while a test runs. It is null otherwise, and Collect then
    // records nothing.
    static inline std::vector<std::string>* collected = nullptr;
    void OnPointerClick(PointerEventData&) override { Collect("tap"); }
    void OnPointerEnter(PointerEventData&) override {
        if (swipe)
            Collect("enter");
    }
    void OnBeginDrag(PointerEventData&) override {
        swipe = true;
        Collect("begin");
    }
    void OnDrag(PointerEventData&) override {}
    void OnEndDrag(PointerEventData&) override { swipe = false; }
    void Collect(const std::string& how) {
        if (collected != nullptr)
            collected->push_back(gameObject->name + " " + how);
    }
};

// Counts the frames in which it is held down, and the keys it saw.
class Holder : public Behaviour<Holder>, public IPointerDownHandler, public IPointerUpHandler {
  public:
    bool held = false;
    int heldFrames = 0;
    int keyA = 0;
    int escape = 0;
    void OnPointerDown(PointerEventData&) override { held = true; }
    void OnPointerUp(PointerEventData&) override { held = false; }
    void Update() override {
        if (held)
            ++heldFrames;
        if (input().GetKeyDown('a'))
            ++keyA;
        if (input().GetKeyDown(Key::Escape))
            ++escape;
    }
};

// The object's name doubles as its sprite name, so a dump shows which picture an object carries.
// The size of 80 by 80 gives the pointer something to hit.
GameObject* Picture(Scene& s, const std::string& name, GameObject* parent, Vec2 at) {
    GameObject* o = s.CreateObject(name, parent);
    o->localPosition = at;
    o->size = {80.0f, 80.0f};
    o->AddComponent<Image>()->sprite = name;
    return o;
}

void BuildWorld(Scene& s) {
    GameObject* canvas = s.CreateObject("Canvas");
    GameObject* coins = s.CreateObject("TextCoins", canvas);
    auto* label = coins->AddComponent<Text>();
    auto* bank = canvas->AddComponent<Bank>();
    // The label is set after the component is added, and Awake writes to it through Refresh, so
    // Awake must not run before the scene is fully built.
    bank->label = label;
    bank->executionOrder = -10;

    GameObject* buy = Picture(s, "Buy", canvas, {0.0f, -500.0f});
    buy->AddComponent<Button>()->AddListener([] {
        Bank* b = Bank::In;
        // A click without the money does nothing: no sound, no event, no change of level.
        if (b->coins < 10.0)
            return;
        b->level += 1;
        b->Change(-10.0);
        b->platform().audio->PlayOneShot(0, "Upgrade", 1.0f);
        b->platform().haptics->Play(HapticKind::Light);
        // The level has already gone up by this point, so the first purchase, from level 1 to 2,
        // logs UpgradeProfit1.
        b->platform().engineAnalytics->LogEvent("UpgradeProfit" + std::to_string(b->level - 1));
    });
    GameObject* field = s.CreateObject("Field", canvas);
    for (int i = 0; i < 4; ++i) {
        // The centres lie at x = -150, -50, 50 and 150. With a width of 80 that leaves gaps of 20,
        // so a point lies on one cell at most.
        Picture(s, "Cell" + std::to_string(i), field, {-150.0f + 100.0f * i, 0.0f})
            ->AddComponent<Cell>();
    }
    Picture(s, "Hold", canvas, {0.0f, 400.0f})->AddComponent<Holder>();
    // Hidden and Away are the two ways an object can be out of reach: one is inactive, the other
    // is active but centred far off the screen.
    Picture(s, "Hidden", canvas, {0.0f, 600.0f})->SetActive(false);
    Picture(s, "Away", canvas, {2000.0f, 0.0f});
    for (int i = 0; i < 2; ++i) {
        // Both get the same name on purpose, so that the dump has to tell them apart, as Panel and
        // Panel#2.
        GameObject* panel = s.CreateObject("Panel", canvas);
        panel->AddComponent<Text>()->text = "panel " + std::to_string(i);
    }
}

// Supplies the operations that script commands call, and the sections the dump adds for this game.
// Both scenes come from the same builder, so only the scene name and the count of starts tell a
// world switch apart.
GameBinding TestGame() {
    GameBinding game;
    game.registerScenes = [](Engine& engine) {
        engine.RegisterScene("Factory0", BuildWorld);
        engine.RegisterScene("Factory1", BuildWorld);
    };
    // Stands for what a new process would find. Cell::collected is left out because it belongs to
    // the fixture, and a test reads it after the run is over.
    game.resetStatics = [] {
        gStarts = 0;
        Cell::swipe = false;
    };
    game.grant = [](Engine&, double amount) { Bank::In->Change(amount); };
    game.setLevel = [](Engine&, int n) { Bank::In->level = n; };
    game.launchWorld = [](Engine& engine, int n) {
        engine.LoadScene("Factory" + std::to_string(n));
    };
    game.eraseSave = [](Engine& engine) {
        // The store is emptied before the scene is loaded, so the bank that wakes in it finds no
        // saved balance and starts from 0.
        engine.platform().prefs->DeleteAll();
        engine.LoadScene("Factory0");
    };
    game.addDumpSections = [](StateDump& dump) {
        dump.Add("coins", [](const DumpContext&) { return Json(Bank::In->coins); });
        dump.Add("level", [](const DumpContext&) { return Json(Bank::In->level); });
        dump.Add("starts", [](const DumpContext&) { return Json(gStarts); });
        dump.Add("log", [](const DumpContext&) { return Json(Bank::In->log); });
        dump.Add("held", [](const DumpContext& c) {
            const auto* h = c.engine.scene()->Find("Hold")->GetComponent<Holder>();
            return Json{{"frames", h->heldFrames}, {"a", h->keyA}, {"escape", h->escape}};
        });
        // Lets a test learn the name of a temporary folder that is gone by the time the run
        // returns.
        dump.Add("dataDir",
                 [](const DumpContext& c) { return Json(c.session.dataDir().string()); });
    };
    return game;
}

struct Outcome {
    int status = -1;
    std::vector<Json> dumps;
    std::string err;
};

class ScriptRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override { Cell::collected = &collected; }
    // The list dies with the fixture, so the static pointer must not outlive it.
    void TearDown() override { Cell::collected = nullptr; }

    // Plays a script given as text and collects the results. The options are taken by value, so
    // the defaults filled in here do not leak into a caller's copy, which may be used for a second
    // run.
    Outcome Run(const std::string& script, ScriptOptions options = {}) {
        options.file = "-";
        // A fixed seed and start time make runs repeatable; a test that sets its own keeps it.
        if (!options.seed)
            options.seed = 7;
        if (!options.start)
            options.start = "2027-03-01T12:00:00";
        std::istringstream in(script);
        std::ostringstream out;
        std::ostringstream err;
        Outcome outcome;
        outcome.status = RunScriptTool(options, TestGame(), in, out, err);
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            // Parsing throws on a line that is not JSON, so stray text on standard output fails
            // the test.
            outcome.dumps.push_back(Json::parse(line));
        }
        outcome.err = err.str();
        return outcome;
    }

    std::vector<std::string> collected;
};

TEST_F(ScriptRunnerTest, TapsBuyThroughTheInputDispatchAndTheDumpShowsWhatAPlayerSees) {
    // 25 coins pay for two purchases at 10 each. The third tap finds 5 left and buys nothing,
    // which is why the level ends at 3 and each list has two entries. "Buy" and "Canvas/Buy" name
    // the same object.
    const Outcome o =
        Run("# buy twice, then fail to afford a third\n"
            "grant 25\n"
            "\n"
            "tap Buy\n"
            "tap Canvas/Buy\n"
            "tap Buy\n"
            "expect coins == 5\n"
            "expect objects.TextCoins.text == 5.0\n"
            "expect objects.Canvas/TextCoins.active == true\n"
            "expect events contains UpgradeProfit2\n"
            "dump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(o.dumps.size(), 1u);
    const Json& d = o.dumps[0];
    EXPECT_EQ(d["scene"], "Factory0");
    EXPECT_EQ(d["frame"], 4);  // the cold start's frame and one per tap
    EXPECT_EQ(d["coins"], 5.0);
    EXPECT_EQ(d["level"], 3);
    EXPECT_EQ(d["prefs"]["0Coins"], "5.0");
    EXPECT_EQ(d["sounds"], Json::parse(R"(["Upgrade","Upgrade"])"));
    EXPECT_EQ(d["haptics"], Json::parse(R"(["Light","Light"])"));
    EXPECT_EQ(d["events"], Json::parse(R"(["UpgradeProfit1","UpgradeProfit2"])"));
    EXPECT_EQ(d["objects"]["Canvas/Buy"],
              Json::parse(R"({"active":true,"fill":1.0,"sprite":"Buy","interactable":true})"));
    EXPECT_EQ(d["objects"]["Canvas/Hidden"]["active"], false);
    EXPECT_EQ(d["objects"]["Canvas/Panel"]["text"], "panel 0");
    EXPECT_EQ(d["objects"]["Canvas/Panel#2"]["text"], "panel 1");
    EXPECT_EQ(d["clock"], "2027-03-01T12:00:00");
}

TEST_F(ScriptRunnerTest, RestartStartsANewProcessOnTheSameSaveWithStaticsResetAndTheClockMoved) {
    // The cold start and the world switch each wake a bank, so starts reaches 2. After the restart
    // it is 1, as the static was reset, and 17 less 10 leaves the 7 coins read from the save. The
    // restart opens Factory0 although Factory1 was showing.
    const Outcome o =
        Run("grant 17\n"
            "world 1\n"
            "expect scene == Factory1\n"
            "expect starts == 2\n"
            "tap Buy\n"
            "restart 3600\n"
            "dump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    const Json& d = o.dumps.at(0);
    EXPECT_EQ(d["scene"], "Factory0");
    EXPECT_EQ(d["starts"], 1);
    EXPECT_EQ(d["frame"], 1);
    EXPECT_EQ(d["coins"], 7.0);
    EXPECT_EQ(d["prefs"]["0Coins"], "7.0");
    EXPECT_EQ(d["clock"], "2027-03-01T13:00:00");
    // Recordings run on across the restart.
    EXPECT_EQ(d["sounds"], Json::parse(R"(["Upgrade"])"));
}

TEST_F(ScriptRunnerTest, WithoutADataDirTheSaveLivesInATemporaryFolderThatIsRemoved) {
    const Outcome temporary = Run("grant 3\ndump\n");
    ASSERT_EQ(temporary.status, 0) << temporary.err;
    const std::filesystem::path tmp = temporary.dumps.at(0)["dataDir"].get<std::string>();
    EXPECT_FALSE(tmp.empty());
    // The folder existed while the dump was made, and must be removed by the time the tool
    // returns.
    EXPECT_FALSE(std::filesystem::exists(tmp));

    const auto dir = std::filesystem::temp_directory_path() /
                     ("quillow-runner-test-" + std::to_string(::getpid()));
    // Clears what an earlier run under the same process id may have left, since an old save would
    // change the balance checked below.
    std::filesystem::remove_all(dir);
    ScriptOptions kept;
    kept.dataDir = dir;
    ASSERT_EQ(Run("grant 3\n", kept).status, 0);
    ASSERT_TRUE(std::filesystem::exists(dir / "prefs.db"));
    // A second run of the tool on the same folder, sharing nothing with the first but the files in
    // it.
    const Outcome again = Run("expect coins == 3\n", kept);
    EXPECT_EQ(again.status, 0) << again.err;
    std::filesystem::remove_all(dir);
}

TEST_F(ScriptRunnerTest, SwipeBeginsTheDragOnTheFirstObjectAndEntersEachNextOne) {
    const Outcome o = Run("swipe Cell0 Cell1 Cell3\ntap Cell2\ndump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    // Cell0 has no "enter" because the drag had not begun when the pointer reached it. Cell2 has
    // only "tap", which shows that the swipe ended and cleared the shared flag.
    EXPECT_EQ(collected,
              (std::vector<std::string>{"Cell0 begin", "Cell1 enter", "Cell3 enter", "Cell2 tap"}));
    // One frame for the cold start, four for a swipe across three objects and one for the tap.
    EXPECT_EQ(o.dumps.at(0)["frame"], 1 + 4 + 1);
}

TEST_F(ScriptRunnerTest, PressHoldsForWholeFramesAndKeysGoDownForOneFrame) {
    ScriptOptions at30;
    at30.fps = 30;
    const Outcome o = Run("press Hold 0.5\nkey a\nkey Escape\nframes 2\nwait 0.1\ndump\n", at30);
    ASSERT_EQ(o.status, 0) << o.err;
    const Json& d = o.dumps.at(0);
    EXPECT_EQ(d["held"], Json::parse(R"({"frames":15,"a":1,"escape":1})"));
    // At 30 frames a second, half a second is 15 frames held, and one more lets go. Each key takes
    // one frame, "frames 2" two, and a tenth of a second three. With the cold start that makes 24,
    // or 0.8 seconds of game time.
    EXPECT_EQ(d["frame"], 1 + 15 + 1 + 1 + 1 + 2 + 3);
    EXPECT_NEAR(d["time"].get<double>(), 24.0 / 30.0, 1e-5);
}

TEST_F(ScriptRunnerTest, BackgroundPausesMovesTheWallClockAndResumes) {
    const Outcome o =
        Run("background 200\n"
            "clock -50\n"
            "pref Note string \"two words\"\n"
            "pref Count int 4\n"
            "pref Ratio float 0.5\n"
            "dump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    const Json& d = o.dumps.at(0);
    // The pause is logged before the clock moves and the resume after it: 200 seconds past
    // 12:00:00 is 12:03:20. The later step of -50 gives the 12:02:30 below and adds no entry,
    // because only background pauses the game.
    EXPECT_EQ(d["log"],
              Json::parse(R"(["pause 2027-03-01T12:00:00","resume 2027-03-01T12:03:20"])"));
    EXPECT_EQ(d["clock"], "2027-03-01T12:02:30");
    EXPECT_EQ(d["prefs"]["Note"], "two words");
    EXPECT_EQ(d["prefs"]["Count"], 4);
    EXPECT_EQ(d["prefs"]["Ratio"], 0.5);
}

TEST_F(ScriptRunnerTest, EraseDeletesTheSaveAndStartsWorldZeroAgain) {
    const Outcome o = Run("grant 9\nworld 1\nerase\nexpect scene == Factory0\ndump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.dumps.at(0)["coins"], 0.0);
    // The bank only reads the store when it wakes, so the key stays absent until the balance next
    // changes.
    EXPECT_FALSE(o.dumps.at(0)["prefs"].contains("0Coins"));
}

TEST_F(ScriptRunnerTest, ExpectComparesByTheKindOfTheDumpedValue) {
    // In doubles, 0.1 + 0.2 is 0.30000000000000004, so the same balance passes both != 0.3 and ~
    // 0.3. An object can be named by the end of its path, and contains on prefs looks for a key.
    const Outcome o =
        Run("grant 0.1\n"
            "grant 0.2\n"
            "expect coins ~ 0.3\n"
            "expect coins != 0.3\n"
            "expect coins > 0.29\n"
            "expect coins <= 1\n"
            "expect objects.Panel#2.text contains \"panel 1\"\n"
            "expect objects.Field/Cell2.sprite == Cell2\n"
            "expect prefs contains 0Coins\n"
            "expect haptics == []\n"
            "expect held.frames < 1\n");
    EXPECT_EQ(o.status, 0) << o.err;
}

TEST_F(ScriptRunnerTest, AFailedExpectStopsWithStatusOneAndShowsBothValues) {
    const Outcome o = Run("grant 5\nexpect coins >= 6\ndump\n");
    EXPECT_EQ(o.status, 1);
    // The dump stands after the failed line, so an empty list shows that the script stopped there.
    EXPECT_TRUE(o.dumps.empty());
    EXPECT_EQ(o.err, "<stdin>:2: expect failed: coins >= 6, but coins is 5.0\n");

    const Outcome text = Run("expect objects.TextCoins.text == \"1.00K\"\n");
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.err,
              "<stdin>:1: expect failed: objects.TextCoins.text == \"1.00K\", but "
              "objects.TextCoins.text is \"0.0\"\n");
}

struct ErrorCase {
    std::string script;
    std::string message;  // the whole first line of standard error
    size_t dumps;         // dumps printed before the error
};

TEST_F(ScriptRunnerTest, ScriptErrorsNameTheLineAndWhatWasWrongWithStatusTwo) {
    const std::vector<ErrorCase> cases = {
        // Standard input runs each line as it arrives, so the lines before a bad one have run.
        {"dump\njump 3\n", "<stdin>:2: error: unknown command \"jump\"", 1},
        {"dump\n\n# note\nwait\n", "<stdin>:4: error: wait takes 1 value, not 0: wait S", 1},
        {"frames 2 3\n", "<stdin>:1: error: frames takes 1 value, not 2: frames N", 0},
        {"wait soon\n", "<stdin>:1: error: \"soon\" is not a number", 0},
        {"wait -1\n", "<stdin>:1: error: \"-1\" must not be negative", 0},
        {"frames 1.5\n", "<stdin>:1: error: \"1.5\" is not a whole number", 0},
        {"key F13\n", "<stdin>:1: error: unknown key \"F13\" (a letter, a digit or Escape)", 0},
        {"video maybe\n",
         "<stdin>:1: error: unknown video outcome \"maybe\" (watched, closed, failed or "
         "closed-then-rewarded)",
         0},
        {"pref K long 3\n",
         "<stdin>:1: error: unknown preference kind \"long\" (int, float or string)", 0},
        {"pref K int 3000000000\n",
         "<stdin>:1: error: \"3000000000\" is out of range (-2147483648 to 2147483647)", 0},
        {"expect coins = 3\n",
         "<stdin>:1: error: unknown comparison \"=\" (==, !=, <, <=, >, >=, ~ or contains)", 0},
        {"expect coins < lots\n",
         "<stdin>:1: error: < compares numbers, and \"lots\" is not a number", 0},
        {"tap \"Buy\n", "<stdin>:1: error: a quoted word has no closing \"", 0},
        {"dump\ntap Sell\n", "<stdin>:2: error: no object named \"Sell\" in scene Factory0", 1},
        {"dump\ndump\nswipe Cell0 Hidden\n",
         "<stdin>:3: error: \"Hidden\" is not shown (it or a parent is inactive)", 2},
        {"press Away 1\n",
         "<stdin>:1: error: \"Away\" is not shown: its centre (2000, 0) lies off the screen", 0},
        {"expect wealth == 3\n", "<stdin>:1: error: expect wealth: the state has no \"wealth\"", 0},
        {"expect sounds.4 == Collect\n",
         "<stdin>:1: error: expect sounds.4: \"sounds\" is a list of 0 entries; \"4\" is not one "
         "of "
         "its indexes",
         0},
        {"expect objects.Nobody.text == x\n",
         "<stdin>:1: error: expect objects.Nobody.text: no object matches \"Nobody\"", 0},
        {"expect objects.Field.text == x\n",
         "<stdin>:1: error: expect objects.Field.text: object \"Field\" carries no text label, "
         "image or control",
         0},
        {"expect objects.Buy.text == x\n",
         "<stdin>:1: error: expect objects.Buy.text: object \"Canvas/Buy\" has no text (it has "
         "active, fill, sprite, interactable)",
         0},
        {"expect coins == many\n",
         "<stdin>:1: error: expect coins == many: the value is the number 0.0, and \"many\" is not "
         "a number",
         0},
        {"expect coins contains 1\n",
         "<stdin>:1: error: expect coins contains 1: contains looks in text or lists, and the "
         "value "
         "is 0.0",
         0},
        {"world 4\n", "<stdin>:1: error: world: no scene named \"Factory4\" is registered", 0},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.script);
        const Outcome o = Run(c.script);
        EXPECT_EQ(o.status, 2);
        // Only the first line is compared, which leaves room for further lines of help after the
        // message.
        EXPECT_EQ(o.err.substr(0, o.err.find('\n')), c.message);
        // Shows how far the script got: the dumps before the bad line were printed and none after
        // it.
        EXPECT_EQ(o.dumps.size(), c.dumps);
    }
}

TEST_F(ScriptRunnerTest, AMissingGameOperationIsAScriptError) {
    GameBinding bare = TestGame();
    // A game may leave an operation unset, and the runner must notice that before calling it.
    // TestGame builds a new binding on each call, so other tests keep theirs.
    bare.grant = nullptr;
    std::istringstream in("dump\ngrant 5\n");
    std::ostringstream out;
    std::ostringstream err;
    ScriptOptions options;
    options.file = "-";
    options.seed = 1;
    // Called directly, because Run uses the full TestGame binding.
    EXPECT_EQ(RunScriptTool(options, bare, in, out, err), 2);
    EXPECT_EQ(err.str(), "<stdin>:2: error: grant: this game has no coin balance to change\n");
}

TEST_F(ScriptRunnerTest, BadOptionsAndUnreadableFilesAreUsageErrors) {
    ScriptOptions lateStart;
    // The text has the right form, but February has no 30th day, so a check of the digits and
    // separators alone would let it pass.
    lateStart.start = "2027-02-30T10:00:00";
    Outcome o = Run("dump\n", lateStart);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err,
              "quillow script: error: --start \"2027-02-30T10:00:00\" is not a time of the form "
              "YYYY-MM-DDTHH:MM:SS\n");

    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    ScriptOptions missing;
    missing.file = "/nonexistent/quillow/play.script";
    // Called directly again, since Run would replace the file name with "-".
    EXPECT_EQ(RunScriptTool(missing, TestGame(), in, out, err), 2);
    EXPECT_EQ(err.str(),
              "quillow script: error: cannot read script /nonexistent/quillow/play.script: No such "
              "file or directory\n");
}

// `quillow shot --script -` reads standard input whole before it runs it, held to the size a
// script file may have.
TEST_F(ScriptRunnerTest, AScriptOnStandardInputIsHeldToTheSizeOfAScriptFile) {
    std::string text(kMaxReadBytes, 'x');
    // The leading # makes the whole text one comment, so a read of exactly the largest size
    // succeeds and yields no commands. Without it, the x's would be taken for an unknown command.
    text[0] = '#';
    std::istringstream atCap(text);
    EXPECT_TRUE(LoadScript("-", atCap).commands.empty());

    text.push_back('x');
    std::istringstream over(text);
    try {
        LoadScript("-", over);
        // Reached only if the load returned. An exception of another type is not caught here, and
        // gtest reports it as a failure as well.
        ADD_FAILURE() << "a script one byte over the size of a file was read";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "cannot read the script on standard input: it is larger than 16777216 bytes");
    }
}

}  // namespace
}  // namespace quillow
