/*
 * Checks what the painter, the text layout and the letterbox hand to a drawing back end, without
 * drawing a pixel. ScenePainterTest builds a scene on a headless host, and its painter sends the
 * primitives to RecordingTarget, which notes them as Calls to be compared by order, tint, place
 * and mirroring. FixedMeasurer makes text widths plain arithmetic, so positions and font sizes can
 * be worked out by hand. BeginFrame empties the recording, so a test may change a component, paint
 * again and see the last paint alone. The text layout and letterbox tests call their functions
 * directly, with no scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/Comfort.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ScenePainter.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {
namespace {

// Every glyph is 10 px wide per 20 px of font size; lines are 1.25 font sizes apart.
class FixedMeasurer : public TextMeasurer {
  public:
    bool HasFont() override { return true; }
    float Width(std::string_view text, int pixels, bool) override {
        // Counts bytes, so the test texts have to be ASCII for a byte to be a glyph. Four glyphs
        // at 20 px are 4 * 20 * 0.5 = 40 px wide.
        return static_cast<float>(text.size()) * static_cast<float>(pixels) * 0.5f;
    }
    // At 20 px lines are 25 px apart and the last one is 24 px high, so three lines take 2 * 25 +
    // 24 = 74 px.
    float LineSkip(int pixels, bool) override { return static_cast<float>(pixels) * 1.25f; }
    float LineHeight(int pixels, bool) override { return static_cast<float>(pixels) * 1.2f; }
};

// One primitive as a back end received it, with where its centre lands in output pixels.
struct Call {
    // Tiles around the canvas are kept in a list of their own, with the kind "scenery".
    std::string kind;  // "quad", "radial", "text", "outline"
    std::string what;  // sprite id, "solid", "glow" or the text
    // For text only the alpha is filled in, from the opacity of the piece.
    Color tint;
    // For text this is where the left and top given with the piece land, not the middle of the
    // words.
    Vec2 centre;
    bool mirrored = false;
    // Filled for radial calls only, in the unit square of the picture with y growing downwards.
    std::vector<Vec2> outline;
    int fontPixels = 0;
};

// A back end that records instead of drawing. It maps each place through the Letterbox of the
// current frame, so a recorded position is only right after BeginFrame.
class RecordingTarget : public PaintTarget {
  public:
    // The art this back end claims to have; another sprite id counts as missing. Tests rely on
    // "walker_walk" being here and on "no_such_art" not being here.
    std::set<std::string> art{"face", "face_pressed", "face_off", "walker", "walker_walk"};
    std::vector<Call> calls;
    std::vector<Call> scenery;

    TextMeasurer& measurer() override { return measurer_; }
    // No value tells the painter that the art is missing; art that exists is 100 x 50, whatever
    // its name.
    std::optional<Vec2> NaturalSize(std::string_view sprite) override {
        if (art.count(std::string(sprite)) == 0) {
            return std::nullopt;
        }
        return Vec2{100.0f, 50.0f};
    }
    // The pointer returned is to variant_, which the next call overwrites, so it holds for one
    // lookup only. "walker" with "_walk" is found in art; "face" with "_walk" gives nullptr.
    const std::string* Variant(std::string_view sprite, std::string_view suffix) override {
        variant_ = std::string(sprite) + std::string(suffix);
        return art.count(variant_) != 0 ? &variant_ : nullptr;
    }
    // The box has to be stored before the first primitive arrives, because Record and TextPiece
    // place their calls with it.
    void BeginFrame(const Letterbox& box, const Color&) override {
        box_ = box;
        calls.clear();
        scenery.clear();
    }
    void Scenery(const PaintQuad& q) override { scenery.push_back(Record("scenery", q)); }
    void Backdrop(std::string_view, const Color&) override {}
    void PrepareSprite(std::string_view, float, float) override {}
    void Quad(const PaintQuad& q) override { calls.push_back(Record("quad", q)); }
    void Radial(const PaintQuad& q, const std::vector<Vec2>& outline) override {
        Call c = Record("radial", q);
        c.outline = outline;
        calls.push_back(c);
    }
    void TextPiece(const PaintText& t) override {
        Call c;
        // An outline arrives as a piece of its own, so outlined text leaves two calls with the
        // same words.
        c.kind = t.outline ? "outline" : "text";
        c.what = t.piece->text;
        c.fontPixels = t.block->fontPixels;
        c.tint.a = t.opacity;
        c.centre = box_.CanvasToOutput(t.world.Apply({t.left, t.top}));
        // A negative determinant of the transform means that it flips the picture; a rotation or a
        // positive scale leaves it positive.
        c.mirrored = t.world.a * t.world.d - t.world.b * t.world.c < 0.0f;
        calls.push_back(c);
    }
    void EndFrame() override {}

    // The frame's calls in painting order as "kind:what", without the scenery.
    std::vector<std::string> Sequence() const {
        std::vector<std::string> out;
        for (const Call& c : calls) {
            out.push_back(c.kind + ":" + c.what);
        }
        return out;
    }
    // Gives the first match, which for outlined text is the outline. The pointer goes into calls
    // and is no longer valid after the next paint.
    const Call* Find(const std::string& what) const {
        for (const Call& c : calls) {
            if (c.what == what) {
                return &c;
            }
        }
        return nullptr;
    }

  private:
    // Turns a quad into a Call: names it by its source, since only sprites carry an id, and maps
    // its centre from the object's space through the canvas to output pixels.
    Call Record(const char* kind, const PaintQuad& q) {
        Call c;
        c.kind = kind;
        c.what = q.source == PaintSource::Sprite  ? std::string(q.sprite)
                 : q.source == PaintSource::Glow  ? "glow"
                 : q.source == PaintSource::Solid ? "solid"
                                                  : "picture";
        c.tint = q.tint;
        c.centre = box_.CanvasToOutput(q.world.Apply(q.center));
        c.mirrored = q.world.a * q.world.d - q.world.b * q.world.c < 0.0f;
        return c;
    }
    FixedMeasurer measurer_;
    Letterbox box_;
    std::string variant_;
};

class ScenePainterTest : public ::testing::Test {
  protected:
    // Builds the scene, runs one frame and paints it at 1080 x 1920 (one pixel per canvas unit).
    void Paint(const std::function<void(Scene&)>& build, double now = 1.0) {
        host.engine().RegisterScene("P", build);
        host.engine().LoadScene("P");
        host.Frame();
        // The time is passed in and not taken from the engine, so tests can repaint the same scene
        // at other moments without running frames.
        painter.Paint(*host.engine().scene(), now, Letterbox::Fit(1080.0f, 1920.0f));
    }
    // Without a parent the object stands at the top level of the scene. The Image added here is
    // what gives it a picture, and an empty sprite id paints as a solid.
    static GameObject* Picture(Scene& s, const std::string& name, const std::string& sprite,
                               GameObject* parent = nullptr, Vec2 size = {200.0f, 100.0f}) {
        GameObject* o = s.CreateObject(name, parent);
        o->size = size;
        o->AddComponent<Image>()->sprite = sprite;
        return o;
    }
    HeadlessHost host;
    RecordingTarget target;
    // Built from target, so it has to be declared after it.
    ScenePainter painter{target};
};

struct ButtonCase {
    const char* name;
    bool interactable;
    bool pressed;
    // An empty string means that the button has no sprite for this state.
    const char* pressedSprite;
    const char* disabledSprite;
    const char* expectSprite;
    float expectShade;   // the face's colour multiplier
    float expectSinkPx;  // how far the child moved down, output pixels
};

class ButtonFaceTest : public ScenePainterTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonFaceTest, PressedAndDisabledFacesAndTheSinkOfTheContents) {
    const ButtonCase& c = GetParam();
    Paint([&](Scene& s) {
        GameObject* face = Picture(s, "Face", "face", nullptr, {300.0f, 300.0f});
        auto* button = face->AddComponent<Button>();
        button->interactable = c.interactable;
        button->pressed = c.pressed;
        button->pressedSprite = c.pressedSprite;
        button->disabledSprite = c.disabledSprite;
        // A child of the face, there to show whether the contents move with the press.
        Picture(s, "Label", "walker", face);
    });
    // The face is painted before its child, so index 0 is the face and index 1 the label.
    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(target.calls[0].what, c.expectSprite);
    EXPECT_FLOAT_EQ(target.calls[0].tint.r, c.expectShade);
    EXPECT_FLOAT_EQ(target.calls[0].tint.a, 1.0f);
    // 960 is the middle of the 1920 px output, where the label lies when the face is up.
    EXPECT_NEAR(target.calls[1].centre.y - 960.0f, c.expectSinkPx, 1e-3f);
}

// The darkening to 0.85 stands in for a missing pressed sprite, so the two never come together.
// The target does have "face_pressed", but the button has to name it: with an empty pressedSprite
// the plain face is darkened instead. The names become part of the test names, so they must be
// unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Faces, ButtonFaceTest,
    ::testing::Values(
        ButtonCase{"Up", true, false, "face_pressed", "face_off", "face", 1.0f, 0.0f},
        ButtonCase{"PressedSprite", true, true, "face_pressed", "", "face_pressed", 1.0f, 8.1f},
        ButtonCase{"PressedDarkened", true, true, "", "", "face", 0.85f, 8.1f},
        // A control that cannot be used neither gives nor sinks, pressed or not.
        ButtonCase{"Disabled", false, true, "face_pressed", "face_off", "face_off", 1.0f, 0.0f},
        ButtonCase{"DisabledNoSprite", false, true, "face_pressed", "", "face", 1.0f, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScenePainterTest, OrderIsImageGlowTextParticlesThenChildren) {
    Paint([](Scene& s) {
        // One object carries the image, glow, text and particles, so that their order within an
        // object is tested as well as the order between objects.
        GameObject* crop = Picture(s, "Crop", "face");
        crop->AddComponent<Animator>()->Play("GrowGlow");
        crop->AddComponent<Text>()->text = "Hi";
        auto* dust = crop->AddComponent<ParticleSystem>();
        dust->sprite = "walker";
        // No steady stream and a burst of one: exactly one particle, so the sequence below is
        // fixed.
        dust->rate = 0.0f;
        dust->burst = 1;
        dust->Play();
        Picture(s, "Child", "walker_walk", crop);
        Picture(s, "Sibling", "");
    });
    // Played at the scene's start: a tenth of a second later the glow is still on.
    painter.Paint(*host.engine().scene(), host.engine().time().unscaledTime + 0.1,
                  Letterbox::Fit(1080.0f, 1920.0f));
    // The outline comes before its text so that the letters lie on top. The child follows
    // everything its parent paints itself, and the sibling follows the whole branch.
    EXPECT_EQ(target.Sequence(),
              (std::vector<std::string>{"quad:face", "quad:glow", "outline:Hi", "text:Hi",
                                        "quad:walker", "quad:walker_walk", "quad:solid"}));
}

TEST_F(ScenePainterTest, WalkingLeftMirrorsThePictureAndItsChildrenButNeverTheirText) {
    // Points into the loaded scene, so that the direction can be changed between paints.
    Animator* walk = nullptr;
    Paint([&](Scene& s) {
        GameObject* walker = Picture(s, "Walker", "walker");
        walk = walker->AddComponent<Animator>();
        // A negative X makes the walker face left.
        walk->SetFloat("X", -1.0f);
        // The hat has no Animator; it can only be mirrored through its parent, and its own text
        // has to be turned back to stay readable.
        GameObject* hat = Picture(s, "Hat", "face", walker);
        hat->AddComponent<Text>()->text = "Bob";
    });
    const Call* body = nullptr;
    // Some frame within 0.4 s shows the walking variant, mirrored as the rest.
    bool sawWalkFrame = false;
    // Only the paint time moves on, 0.05 s a step, so that both the standing and the walking
    // picture can come up without a frame being run.
    for (double t = 1.0; t < 1.4; t += 0.05) {
        painter.Paint(*host.engine().scene(), t, Letterbox::Fit(1080.0f, 1920.0f));
        sawWalkFrame |= target.Find("walker_walk") != nullptr;
        // Either picture may be the one shown at this moment, and either must be mirrored.
        body =
            target.Find("walker") != nullptr ? target.Find("walker") : target.Find("walker_walk");
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->mirrored);
        EXPECT_TRUE(target.Find("face")->mirrored);
        EXPECT_FALSE(target.Find("Bob")->mirrored);
    }
    EXPECT_TRUE(sawWalkFrame);

    // The new direction must show at the next paint, with no frame in between.
    walk->SetFloat("X", 1.0f);
    painter.Paint(*host.engine().scene(), 1.0, Letterbox::Fit(1080.0f, 1920.0f));
    EXPECT_FALSE(target.Find("face")->mirrored);
}

// A fill of 0.3 is 0.3 * 360 = 108 degrees. That passes the corner at 45 degrees and ends 18
// degrees below the middle of the right edge, at y = 0.5 + 0.5 * tan(18) = about 0.66. The angle
// is measured in the unit square, although the picture is 200 x 100.
TEST_F(ScenePainterTest, RadialFillIsCutFromTheTopRoundToItsAmount) {
    Image* ring = nullptr;
    Paint([&](Scene& s) {
        ring = Picture(s, "Ring", "face")->GetComponent<Image>();
        ring->fillMethod = FillMethod::Radial360;
        ring->fillAmount = 0.3f;
    });
    ASSERT_EQ(target.calls.size(), 1u);
    ASSERT_EQ(target.calls[0].kind, "radial");
    const std::vector<Vec2>& cw = target.calls[0].outline;
    // Centre, the top, the top-right corner (45 degrees), then 108 degrees on the right edge.
    ASSERT_EQ(cw.size(), 4u);
    EXPECT_EQ(cw[0], (Vec2{0.5f, 0.5f}));
    EXPECT_NEAR(cw[1].x, 0.5f, 1e-5f);
    EXPECT_NEAR(cw[1].y, 0.0f, 1e-5f);
    EXPECT_NEAR(cw[2].x, 1.0f, 1e-5f);
    EXPECT_NEAR(cw[2].y, 0.0f, 1e-5f);
    EXPECT_NEAR(cw[3].x, 1.0f, 1e-5f);
    EXPECT_NEAR(cw[3].y, 0.5f + 0.5f * std::tan(18.0f * 3.14159265f / 180.0f), 1e-4f);

    // Turned the other way, the same amount ends on the left edge, x = 0.
    ring->fillClockwise = false;
    painter.Paint(*host.engine().scene(), 1.0, Letterbox::Fit(1080.0f, 1920.0f));
    EXPECT_NEAR(target.calls[0].outline[3].x, 0.0f, 1e-5f);

    // The two ends are special: a full ring goes out as an ordinary quad and an empty one as no
    // call at all.
    ring->fillAmount = 1.0f;
    painter.Paint(*host.engine().scene(), 1.0, Letterbox::Fit(1080.0f, 1920.0f));
    EXPECT_EQ(target.Sequence(), (std::vector<std::string>{"quad:face"}));
    ring->fillAmount = 0.0f;
    painter.Paint(*host.engine().scene(), 1.0, Letterbox::Fit(1080.0f, 1920.0f));
    EXPECT_TRUE(target.calls.empty());
}

// Group alphas multiply down the tree: the panel has 0.5 and the card 0.5 * 0.5 = 0.25. The card's
// image has its own alpha on top, 0.25 * 0.8 = 0.2, which its label does not inherit, so the label
// stays at 0.25.
TEST_F(ScenePainterTest, GroupsMultiplyTheOpacityAndANearlyInvisibleBranchIsSkippedWhole) {
    CanvasGroup* inner = nullptr;
    Paint([&](Scene& s) {
        GameObject* panel = Picture(s, "Panel", "face");
        panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
        GameObject* card = Picture(s, "Card", "walker", panel);
        card->GetComponent<Image>()->color.a = 0.8f;
        inner = card->AddComponent<CanvasGroup>();
        inner->alpha = 0.5f;
        auto* label = s.CreateObject("Label", card)->AddComponent<Text>();
        label->text = "dark";
        // Dark text gets no outline, so the label is a single call in the sequence.
        label->color = Color::Rgba(20, 20, 20);
    });
    ASSERT_EQ(target.Sequence(),
              (std::vector<std::string>{"quad:face", "quad:walker", "text:dark"}));
    EXPECT_FLOAT_EQ(target.calls[0].tint.a, 0.5f);
    EXPECT_FLOAT_EQ(target.calls[1].tint.a, 0.2f);
    EXPECT_FLOAT_EQ(target.calls[2].tint.a, 0.25f);

    inner->alpha = 0.003f;  // 0.0015 under the panel: nothing of the card is drawn
    painter.Paint(*host.engine().scene(), 1.0, Letterbox::Fit(1080.0f, 1920.0f));
    // The label goes with the card, being below the same group.
    EXPECT_EQ(target.Sequence(), (std::vector<std::string>{"quad:face"}));
}

TEST(TextLayoutTest, WrapsAlignsAndJoinsRunsOfOneColour) {
    FixedMeasurer m;
    const Color white;
    const Color green = Color::Rgba(0, 255, 0);
    // 20 px: 10 px a glyph; the box holds 10 glyphs.
    const TextBlock block = LayOutText("aa bb <color=#00FF00>cccc</color> dd\nee", white, true,
                                       true, TextAlign::Center, 20, 100, m);
    // The colour tags are not part of the text, and a piece ends where the colour or the line
    // changes.
    ASSERT_EQ(block.pieces.size(), 4u);
    // "aa bb " (60 px) and "cccc" (40 px) fill the first line, "dd" wraps, "ee" follows the break.
    EXPECT_EQ(block.pieces[0].text, "aa bb ");
    EXPECT_FLOAT_EQ(block.pieces[0].x, 0.0f);
    EXPECT_EQ(block.pieces[1].text, "cccc");
    // Six glyphs with the trailing space, 6 * 10 = 60. The line is 100 px wide with "cccc" and
    // fills the box, so centring moves nothing.
    EXPECT_FLOAT_EQ(block.pieces[1].x, 60.0f);
    EXPECT_EQ(block.pieces[1].color, green);
    EXPECT_EQ(block.pieces[2].text, "dd");
    EXPECT_FLOAT_EQ(block.pieces[2].x, 40.0f);  // centred: (100 - 20) / 2
    // One line skip down. The space before "dd" is dropped at the wrap, or the centred word would
    // not start at 40.
    EXPECT_FLOAT_EQ(block.pieces[2].y, 25.0f);
    EXPECT_EQ(block.pieces[3].text, "ee");
    EXPECT_FLOAT_EQ(block.pieces[3].y, 50.0f);
    EXPECT_FLOAT_EQ(block.height, 2 * 25.0f + 24.0f);
    EXPECT_FLOAT_EQ(block.outlinePixels, 2.0f);

    // Without a box the text hangs about its anchor; only light text is outlined.
    const TextBlock right =
        LayOutText("abcd", Color::Rgba(30, 30, 30), false, true, TextAlign::Right, 20, 0, m);
    ASSERT_EQ(right.pieces.size(), 1u);
    // The text ends at the anchor, so it starts its whole width, 4 * 10 px, to the left of it.
    EXPECT_FLOAT_EQ(right.pieces[0].x, -40.0f);
    EXPECT_FALSE(right.pieces[0].outlined);
    EXPECT_TRUE(block.pieces[0].outlined);
}

struct ScaleCase {
    const char* name;
    const char* text;
    // A box of zero size sets no limit.
    Vec2 box;
    int expectPixels;
};

class TextScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// 20 px text asked 1.2 times larger, with 10 px glyphs per 20 px of font size.
TEST_P(TextScaleTest, LargeTextGrowsAsFarAsItsBoxAllows) {
    const ScaleCase& c = GetParam();
    FixedMeasurer m;
    Text label;
    label.text = c.text;
    // The aim is 20 * 1.2 = 24 px, brought down until the text fits the box, but not below 20.
    EXPECT_EQ(ScaledFontPixels(label, 20, 1.2f, c.box.x, c.box.y, m), c.expectPixels);
}

// A text exactly as wide as its box fits: ten glyphs at 22 px are 110 px, while 23 px would need
// 115. "aa bb" is 60 px wide at 24 px, over its 55 px box, and two lines would be 30 + 28.8 px
// high, over its 30 px; at 22 px it takes 55 px on one line. Twelve glyphs need 120 px even at 20
// px, so that label stays at its normal size although it overflows.
INSTANTIATE_TEST_SUITE_P(
    Boxes, TextScaleTest,
    ::testing::Values(ScaleCase{"RoomToGrow", "ab", {200.0f, 100.0f}, 24},
                      // 10 glyphs: 120 px at 24 px, 110 px at 22 px.
                      ScaleCase{"StepsBackToTheWidth", "abcdefghij", {110.0f, 100.0f}, 22},
                      // A word wider than the box at the normal size stays at that size.
                      ScaleCase{"NeverBelowNormal", "abcdefghijkl", {100.0f, 100.0f}, 20},
                      // At 24 px "aa bb" would wrap to two lines, taller than the box.
                      ScaleCase{"NoWrapTallerThanTheBox", "aa bb", {55.0f, 30.0f}, 22},
                      ScaleCase{"NoBoxNoLimit", "abcdefghijkl", {0.0f, 0.0f}, 24}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScenePainterTest, LabelsAreDrawnAtThePlayersTextScale) {
    Paint([](Scene& s) {
        // Wide enough for the larger label, so that the box does not hold the size back.
        GameObject* o = Picture(s, "Card", "", nullptr, {600.0f, 100.0f});
        auto* label = o->AddComponent<Text>();
        label->text = "Hi";
        label->fontSize = 40.0f;
    });
    ASSERT_NE(target.Find("Hi"), nullptr);
    EXPECT_EQ(target.Find("Hi")->fontPixels, 40);
    // The scale is shared by the whole process, so it is reset right after the paint, before an
    // assertion can leave the test and pass it on to others.
    Comfort::textScale = Comfort::kLargeTextScale;
    painter.Paint(*host.engine().scene(), 1.0, Letterbox::Fit(1080.0f, 1920.0f));
    Comfort::Reset();
    ASSERT_NE(target.Find("Hi"), nullptr);
    EXPECT_EQ(target.Find("Hi")->fontPixels, 48);
}

struct SceneryCase {
    float width, height;
    size_t tiles;
};

// The scenery covers every output pixel around the canvas and none inside it; copies beside the
// canvas alternate mirrored, the one against the canvas mirrored so that the art's edge runs on;
// bands above and below stretch the art's own top and bottom rows.
TEST(LetterboxSceneryTest, TilesCoverTheOutputAroundTheCanvasOnly) {
    // The canvas is 1080 x 1920 scaled to fit. At 1600 x 960 it is 540 px wide and leaves 530 on
    // each side, so one copy a side is enough. At 1600 x 900 it is 506 wide with 547 beside it,
    // which takes two a side. At 3000 x 400 it is 225 wide with 1387 beside it, which takes seven
    // a side. The tall outputs need one band above and one below.
    const SceneryCase cases[] = {{540, 960, 0},   {1600, 960, 2}, {1600, 900, 4},
                                 {3000, 400, 14}, {540, 1300, 2}, {390, 844, 2}};
    for (const SceneryCase& c : cases) {
        const Letterbox box = Letterbox::Fit(c.width, c.height);
        const std::vector<SceneryTile> tiles = box.SceneryTiles();
        EXPECT_EQ(tiles.size(), c.tiles) << c.width << "x" << c.height;
        // Tiles are given in canvas units about the canvas centre, so the output pixel is
        // converted before it is compared.
        auto covered = [&](float x, float y) {
            const Vec2 p = box.OutputToCanvas({x, y});
            return std::any_of(tiles.begin(), tiles.end(), [&](const SceneryTile& t) {
                return std::fabs(p.x - t.center.x) <= t.half.x &&
                       std::fabs(p.y - t.center.y) <= t.half.y;
            });
        };
        // Samples every seventh pixel, at pixel centres, to keep the large outputs quick to check.
        for (float y = 0.5f; y < c.height; y += 7.0f) {
            for (float x = 0.5f; x < c.width; x += 7.0f) {
                // Within a pixel of the canvas edge rounding may go either way, so points there
                // that belong to the canvas are not checked at all.
                const bool inside =
                    x > box.offsetX + 1.0f && x < box.offsetX + box.canvasPixelWidth() - 1.0f &&
                    y > box.offsetY + 1.0f && y < box.offsetY + box.canvasPixelHeight() - 1.0f;
                const bool outside = !box.ContainsOutput({x, y});
                if (inside) {
                    ASSERT_FALSE(covered(x, y))
                        << c.width << "x" << c.height << " at " << x << "," << y;
                } else if (outside) {
                    ASSERT_TRUE(covered(x, y))
                        << c.width << "x" << c.height << " at " << x << "," << y;
                }
            }
        }
        for (const SceneryTile& t : tiles) {
            if (t.beside) {
                // Copies stand whole canvas widths apart, so the centre divided by 1080 gives the
                // copy's number: 1 touches the canvas and is mirrored, 2 is not.
                const int k = static_cast<int>(std::lround(std::fabs(t.center.x) / 1080.0f));
                EXPECT_EQ(t.mirrored, k % 2 == 1) << "copy " << t.center.x;
                // A copy beside the canvas shows the full height of the art.
                EXPECT_EQ(t.v1 - t.v0, 1.0f);
            } else {
                EXPECT_FALSE(t.mirrored);
                EXPECT_LT(t.v1 - t.v0, 0.01f);
                // Positive y is above the canvas. A band there starts at the art's top row, v = 0,
                // and one below ends at its bottom row, v = 1.
                EXPECT_EQ(t.center.y > 0.0f ? t.v0 : t.v1, t.center.y > 0.0f ? 0.0f : 1.0f);
            }
        }
    }
}

// At this size the canvas covers x from 530 to 1070. The left and top edges belong to it and the
// right edge does not.
TEST(LetterboxSceneryTest, OnlyTheCanvasTakesPresses) {
    const Letterbox box = Letterbox::Fit(1600.0f, 960.0f);
    EXPECT_TRUE(box.ContainsOutput({800.0f, 480.0f}));
    EXPECT_TRUE(box.ContainsOutput({530.0f, 0.0f}));
    EXPECT_FALSE(box.ContainsOutput({529.5f, 480.0f}));
    EXPECT_FALSE(box.ContainsOutput({1070.0f, 480.0f}));
    EXPECT_FALSE(box.ContainsOutput({1400.0f, 100.0f}));
}

// The world's own background art is extended around the canvas, shaded beside it; a scene
// without one extends the painter's backdrop; art that is missing leaves the bars.
TEST_F(ScenePainterTest, TheSceneryIsTheScenesBackgroundArt) {
    // Registered by hand because Paint would use an output without bars. The art is looked for in
    // the scene as Canvas/Background.
    host.engine().RegisterScene("P", [](Scene& s) {
        GameObject* canvas = s.CreateObject("Canvas");
        Picture(s, "Background", "face", canvas, {1080.0f, 1920.0f});
    });
    host.engine().LoadScene("P");
    host.Frame();
    painter.Paint(*host.engine().scene(), 1.0, Letterbox::Fit(1600.0f, 960.0f));
    ASSERT_EQ(target.scenery.size(), 2u);
    for (const Call& c : target.scenery) {
        EXPECT_EQ(c.what, "face");
        EXPECT_TRUE(c.mirrored);
        EXPECT_LT(c.tint.r, 0.95f);
    }
    // One canvas width, 1080 * 0.5 = 540 px, to either side of the output's middle at 800.
    EXPECT_NEAR(target.scenery[0].centre.x, 800.0f - 540.0f, 1.0f);
    EXPECT_NEAR(target.scenery[1].centre.x, 800.0f + 540.0f, 1.0f);

    // An output of the canvas's own shape has nothing around it to fill.
    painter.Paint(*host.engine().scene(), 1.0, Letterbox::Fit(1080.0f, 1920.0f));
    EXPECT_TRUE(target.scenery.empty());

    painter.Paint(*host.engine().scene(), 1.0, Letterbox::Fit(540.0f, 1300.0f));
    ASSERT_EQ(target.scenery.size(), 2u);
    // The bands above and below are not shaded, unlike the copies beside the canvas.
    EXPECT_EQ(target.scenery[0].tint.r, 1.0f);

    // A background that is switched off does not count, so the painter's own one takes over.
    host.engine().scene()->Find("Canvas/Background")->SetActive(false);
    painter.background = "walker";
    painter.Paint(*host.engine().scene(), 1.0, Letterbox::Fit(1600.0f, 960.0f));
    ASSERT_EQ(target.scenery.size(), 2u);
    EXPECT_EQ(target.scenery[0].what, "walker");

    // The target reports no such art, and the painter then leaves the scenery out instead of
    // sending tiles without a picture.
    painter.background = "no_such_art";
    painter.Paint(*host.engine().scene(), 1.0, Letterbox::Fit(1600.0f, 960.0f));
    EXPECT_TRUE(target.scenery.empty());
}

}  // namespace
}  // namespace quillow
