/*
 * Renders small scenes through a headless engine and checks the resulting pixels, along with
 * animation poses and the sprite cache that are tested without a scene. Most drawing tests hand a
 * scene builder to a helper that loads it, runs one frame and writes a PNG, then sample that
 * picture at canvas points mapped to pixels. Canvas coordinates have their origin at the centre
 * with y upwards and span 1080 by 1920, so the usual 540 by 960 shot halves them. Colours are
 * compared with tolerances and text by pixel counts, which leaves room for blending and glyph
 * edges.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "desktop/DesktopTestSupport.h"
#include "devtools/FPSDisplay.h"
#include "platform/AnimationPose.h"
#include "platform/Letterbox.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/desktop/DemoFarm.h"
#include "platform/desktop/DesktopGame.h"
#include "platform/desktop/SpriteCache.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {
namespace {

using testing::AssetsDir;
using testing::Near;
using testing::Picture;
using testing::TempDir;

// Reads back as 255, 0, 255, the value the Near checks below spell out, so a change here has to be
// made there too.
const Color kMagenta{1.0f, 0.0f, 1.0f, 1.0f};

// The position is relative to the parent, and a null parent puts the object at the top level. The
// object is returned so that a case can adjust its Image or nest further objects under it.
GameObject* Solid(Scene& s, GameObject* parent, Vec2 at, Vec2 size, Color color = kMagenta) {
    GameObject* o = s.CreateObject("Solid", parent);
    o->localPosition = at;
    o->size = size;
    o->AddComponent<Image>()->color = color;
    return o;
}

// Renders a one-off scene and returns the picture's path.
std::filesystem::path Shoot(const TempDir& dir, const std::function<void(Scene&)>& build,
                            int w = 540, int h = 960) {
    // The host is local to the call, so no scene state carries over from one shot to the next.
    HeadlessHost host;
    host.engine().RegisterScene("T", build);
    host.engine().LoadScene("T");
    host.Frame();
    const auto out = dir.path() / "shot.png";
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT macros can be used only in functions returning
    // void. Execution therefore continues after a failed render, and callers stop at their own
    // check of the picture's ok().
    EXPECT_TRUE(RenderSceneToPng(host.engine(), AssetsDir(), w, h, out, &error)) << error;
    return out;
}

// Fits the canvas to the picture's own size, so the same canvas point works at any output size. At
// 540 by 960 the scale is 0.5, so canvas {90, 90} is 45 pixels right of and 45 above the centre,
// at pixel (315, 435).
SDL_Color AtCanvas(const Picture& p, Vec2 canvas) {
    const Vec2 px = Letterbox::Fit(static_cast<float>(p.width()), static_cast<float>(p.height()))
                        .CanvasToOutput(canvas);
    return p.At(static_cast<int>(px.x), static_cast<int>(px.y));
}

// One scene and the points that decide it. Either list may be empty, as for the hidden objects,
// where the absence of magenta is the whole check.
struct DrawCase {
    const char* name;
    std::function<void(Scene&)> build;
    std::vector<Vec2> coloured;   // canvas points that must show magenta
    std::vector<Vec2> untouched;  // canvas points that must not
};

TEST(DesktopRenderTest, DrawsTheUiModel) {
    const std::vector<DrawCase> cases = {
        {"solid rectangle",
         [](Scene& s) {
             Solid(s, nullptr, {}, {200, 200});
         },
         {{0, 0}, {90, 90}},
         {{150, 0}}},
        {"missing sprite becomes a placeholder of its colour",
         [](Scene& s) {
             Solid(s, nullptr, {}, {200, 200})->GetComponent<Image>()->sprite = "no_such_sprite";
         },
         {{0, 0}},
         {{160, 0}}},
        {"horizontal fill from the left",
         [](Scene& s) {
             // The rectangle spans x from -200 to 200, so half of it filled from the left ends at
             // 0: -100 is inside the fill and 100 outside.
             auto* img = Solid(s, nullptr, {}, {400, 100})->GetComponent<Image>();
             img->fillMethod = FillMethod::Horizontal;
             img->fillAmount = 0.5f;
         },
         {{-100, 0}},
         {{100, 0}}},
        {"vertical fill from the bottom",
         [](Scene& s) {
             // Spans y from -200 to 200. With y upwards, the filled lower half holds -100 and
             // leaves 100 bare.
             auto* img = Solid(s, nullptr, {}, {100, 400})->GetComponent<Image>();
             img->fillMethod = FillMethod::Vertical;
             img->fillAmount = 0.5f;
         },
         {{0, -100}},
         {{0, 100}}},
        {"radial fill clockwise from the top",
         [](Scene& s) {
             auto* img = Solid(s, nullptr, {}, {400, 400})->GetComponent<Image>();
             img->fillMethod = FillMethod::Radial360;
             // A quarter turn clockwise from the top covers the upper right quadrant, so one point
             // in each of the other three must stay bare.
             img->fillAmount = 0.25f;
         },
         {{100, 100}},
         {{-100, 100}, {100, -100}, {-100, -100}}},
        {"radial fill counter-clockwise",
         [](Scene& s) {
             auto* img = Solid(s, nullptr, {}, {400, 400})->GetComponent<Image>();
             img->fillMethod = FillMethod::Radial360;
             img->fillAmount = 0.25f;
             // The same quarter turn the other way covers the upper left quadrant, which swaps the
             // expected points.
             img->fillClockwise = false;
         },
         {{-100, 100}},
         {{100, 100}}},
        {"rotation and scale of the parent",
         [](Scene& s) {
             GameObject* parent = s.CreateObject("P");
             parent->localRotation = 90.0f;
             parent->localScale = {2.0f, 2.0f};
             // Scaled by 2 and turned by 90 degrees, the 200 by 20 bar becomes 40 wide and 400
             // tall. The point at y 150 needs both: without the scale the bar would end at 100,
             // and without the rotation it would cover {150, 0} instead.
             Solid(s, parent, {}, {200, 20});
         },
         {{0, 150}, {0, -150}},
         {{150, 0}}},
        {"a group at alpha 0 hides its children",
         [](Scene& s) {
             GameObject* parent = s.CreateObject("P");
             parent->AddComponent<CanvasGroup>()->alpha = 0.0f;
             Solid(s, parent, {}, {200, 200});
         },
         {},
         {{0, 0}}},
        {"an inactive object hides its subtree",
         [](Scene& s) {
             GameObject* parent = s.CreateObject("P");
             Solid(s, parent, {}, {200, 200});
             // Deactivated after the child exists, so the child must disappear through its parent
             // without being switched off itself.
             parent->SetActive(false);
         },
         {},
         {{0, 0}}},
        {"children draw over their parent, later siblings over earlier",
         [](Scene& s) {
             GameObject* back = Solid(s, nullptr, {}, {300, 300});
             Solid(s, back, {}, {100, 100}, Color{0, 0, 1, 1});
             // The blue child covers x from -50 to 50 and this green sibling 50 to 150, both over
             // the magenta that reaches from -150 to 150. Only the strip left of -50 stays
             // magenta, which is where -120 lies.
             Solid(s, nullptr, {100, 0}, {100, 100}, Color{0, 1, 0, 1});
         },
         {{-120, 0}},
         {{0, 0}, {100, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so a render that fails cannot be hidden by the picture of
        // the case before it.
        TempDir dir;
        Picture p(Shoot(dir, c.build));
        ASSERT_TRUE(p.ok());
        for (Vec2 at : c.coloured) {
            const SDL_Color px = AtCanvas(p, at);
            EXPECT_TRUE(Near(px, 255, 0, 255, 40))
                << "at " << at.x << "," << at.y << ": " << int(px.r) << " " << int(px.g) << " "
                << int(px.b);
        }
        for (Vec2 at : c.untouched) {
            const SDL_Color px = AtCanvas(p, at);
            // The tolerance is wider than the 40 used above, so a half-blended magenta about 50
            // off fails whichever list its point is in.
            EXPECT_FALSE(Near(px, 255, 0, 255, 60))
                << "at " << at.x << "," << at.y << ": " << int(px.r) << " " << int(px.g) << " "
                << int(px.b);
        }
    }
}

TEST(DesktopRenderTest, SpritesAndBackgroundComeFromTheArt) {
    TempDir dir;
    Picture p(Shoot(dir, [](Scene& s) {
        GameObject* coin = s.CreateObject("Coin");
        coin->size = {300, 300};
        coin->AddComponent<Image>()->sprite = "coin";
    }));
    ASSERT_TRUE(p.ok());
    // The coin reaches 150 units from the centre, so this point lies within it. The limit on blue
    // also rules out a magenta or white block standing in for the art.
    const SDL_Color gold = AtCanvas(p, {0, -60});
    EXPECT_TRUE(gold.r > 200 && gold.g > 120 && gold.b < 150)
        << int(gold.r) << " " << int(gold.g) << " " << int(gold.b);
    // The sky of the background art at the top of the canvas.
    const SDL_Color sky = AtCanvas(p, {0, 900});
    EXPECT_GT(sky.b, sky.r + 60);
}

TEST(DesktopRenderTest, TextIsDrawnInItsColoursWithAnOutline) {
    TempDir dir;
    Picture p(Shoot(dir, [](Scene& s) {
        // The magenta backing keeps the background art from showing around the letters and adding
        // to the counts below.
        GameObject* back = Solid(s, nullptr, {}, {900, 300});
        GameObject* label = s.CreateObject("Label", back);
        label->size = {900, 300};
        auto* text = label->AddComponent<Text>();
        text->text = "WHITE <color=#00FF00>GREEN</color>";
        text->fontSize = 110.0f;
    }));
    ASSERT_TRUE(p.ok());
    int white = 0, green = 0, ink = 0;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            const SDL_Color c = p.At(x, y);
            // Near's result adds 0 or 1. The small tolerance leaves out most blended edge pixels,
            // so the counts reflect the solid parts of the letters and their outline.
            white += Near(c, 255, 255, 255, 10);
            green += Near(c, 0, 255, 0, 10);
            ink += Near(c, 0x3C, 0x28, 0x19, 16);
        }
    }
    // Lower bounds instead of exact counts, since the number of covered pixels depends on how the
    // glyphs are rasterised.
    EXPECT_GT(white, 300);
    EXPECT_GT(green, 300);
    EXPECT_GT(ink, 100);
}

// Beside the canvas is the backdrop's scenery, never the bars' colour, and nothing of the scene.
TEST(DesktopRenderTest, WideOutputGetsSceneryBesideTheCanvas) {
    TempDir dir;
    Picture p(Shoot(
        dir,
        [](Scene& s) {
            // Fills the whole canvas, so any magenta beside it would mean the scene had spilled
            // over its edge.
            Solid(s, nullptr, {}, {1080, 1920});
        },
        1080, 960));
    ASSERT_TRUE(p.ok());
    // At 1080 by 960 the canvas is 540 pixels wide and covers x from 270 to 810. Both columns lie
    // 5 pixels in from an outer edge, one in each side area.
    for (const int x : {5, 1074}) {
        const SDL_Color grass = p.At(x, 700);
        EXPECT_FALSE(Near(grass, 0x2B, 0x4A, 0x2E, 24));
        EXPECT_GT(grass.g, grass.r + 40);
        const SDL_Color sky = p.At(x, 20);
        EXPECT_GT(sky.b, sky.r + 60);
        EXPECT_FALSE(Near(p.At(x, 480), 255, 0, 255, 80));
    }
    EXPECT_TRUE(Near(p.At(540, 480), 255, 0, 255, 4));
    // Column 275 is 5 pixels inside the canvas's left edge at 270, and row 5 is near its top, so
    // the scene must reach right into the corner.
    EXPECT_TRUE(Near(p.At(540 - 265, 5), 255, 0, 255, 4));
}

TEST(DesktopRenderTest, FarmFrameIsNeitherBlankNorOneColour) {
    HeadlessHost host;
    RegisterDemoFarm(host.engine(), "Farm", DemoFarmOptions{5, 20, false});
    host.engine().LoadScene("Farm");
    host.RunSeconds(3.0);
    TempDir dir;
    const auto out = dir.path() / "farm.png";
    std::string error;
    ASSERT_TRUE(RenderSceneToPng(host.engine(), AssetsDir(), 540, 960, out, &error)) << error;
    Picture picture(out);
    ASSERT_TRUE(picture.ok());
    EXPECT_EQ(picture.width(), 540);
    EXPECT_EQ(picture.height(), 960);
    std::set<uint32_t> colours;
    for (int y = 0; y < picture.height(); y += 3) {
        for (int x = 0; x < picture.width(); x += 3) {
            const SDL_Color c = picture.At(x, y);
            // Keeps the upper 5 bits of each channel, packed into a 15-bit key, so slight shading
            // does not count as a new colour: 200 and 207 both become 25. With every third pixel
            // sampled, at most 180 times 320 keys are inserted.
            colours.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
        }
    }
    EXPECT_GT(colours.size(), 200u);
}

TEST(DesktopRenderTest, TheFrameTimeOverlayIsDrawnInRedAtTheTopRightInScreenPixels) {
    // The disabled pass shows that the red pixels come from the overlay and that switching the
    // component off removes them.
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        TempDir dir;
        Picture p(Shoot(dir, [shown](Scene& s) {
            // An opaque black sheet over the whole canvas hides the background art, so nothing
            // else can supply red pixels.
            Solid(s, nullptr, {}, {1080, 1920}, Color{0.0f, 0.0f, 0.0f, 1.0f});
            s.CreateObject("FPSDisplay", nullptr)->AddComponent<FPSDisplay>()->SetEnabled(shown);
        }));
        ASSERT_TRUE(p.ok());
        // On 960 pixels the label's rectangle starts 150 down and its font is 38 pixels.
        int inBand = 0, elsewhere = 0;
        for (int y = 0; y < p.height(); ++y) {
            for (int x = 0; x < p.width(); ++x) {
                if (!Near(p.At(x, y), 255, 0, 0, 40)) {
                    continue;
                }
                // The band covers rows 150 to 209 and columns from 180, leaving some room around a
                // 38 pixel font. A label laid out in canvas units would be halved here and start
                // at row 75, where its pixels count as elsewhere.
                const bool band = y >= 150 && y < 150 + 60 && x >= p.width() / 3;
                (band ? inBand : elsewhere) += 1;
            }
        }
        if (shown) {
            EXPECT_GT(inBand, 300);
        } else {
            EXPECT_EQ(inBand, 0);
        }
        // Checked in both passes: when shown, the label must stay within the band, and when
        // disabled there must be no red at all.
        EXPECT_EQ(elsewhere, 0);
    }
}

// A picture made at run time (a screenshot) fills its image's rectangle the right way up, and a
// drawing taken as a picture keeps its rows apart at a width whose rows are padded in memory.
TEST(DesktopRenderTest, RunTimePicturesAreDrawnUprightAndDrawingsReadBackAsPictures) {
    HeadlessHost host;
    host.engine().RegisterScene("T", [](Scene& s) {
        GameObject* o = s.CreateObject("Shot", nullptr);
        // Covers x from -270 to 270 and y from -480 to 480, so each of the four source pixels
        // fills a quarter of 270 by 480 units.
        o->size = {540.0f, 960.0f};
        auto picture = std::make_shared<RgbImage>();
        picture->width = 2;
        picture->height = 2;
        // Rows top to bottom: red, green / blue, white.
        picture->pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
        Image* image = o->AddComponent<Image>();
        image->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
        image->picture = picture;
    });
    host.engine().LoadScene("T");
    host.Frame();
    // A row of 55 pixels takes 165 bytes, which is not a multiple of 4, so rows aligned to 4 bytes
    // carry 3 bytes of padding. Widths divisible by 4 would not exercise this.
    const int w = 55, h = 97;
    std::string error;
    const auto drawn = RenderSceneToImage(host.engine(), AssetsDir(), w, h, &error);
    ASSERT_TRUE(drawn) << error;
    ASSERT_EQ(drawn->width, w);
    ASSERT_EQ(drawn->height, h);
    // The result must be tightly packed, 55 * 97 * 3 = 16005 bytes. Padding left in would break
    // this size and shift each row against the one above it.
    ASSERT_EQ(drawn->pixels.size(), static_cast<size_t>(w * h * 3));
    const Letterbox box = Letterbox::Fit(static_cast<float>(w), static_cast<float>(h));
    const auto at = [&](Vec2 canvas) {
        const Vec2 px = box.CanvasToOutput(canvas);
        // Relies on rows following one another without gaps, at three bytes a pixel, which the
        // size check above has established.
        const size_t i = (static_cast<size_t>(px.y) * w + static_cast<size_t>(px.x)) * 3;
        return std::vector<int>{drawn->pixels[i], drawn->pixels[i + 1], drawn->pixels[i + 2]};
    };
    const auto near = [](const std::vector<int>& got, const std::vector<int>& want) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(got[c] - want[c]) > 40) {
                return false;
            }
        }
        return true;
    };
    // The four points are the middles of the quarters, where a smoothly scaled picture still shows
    // the pure source colour. An upside-down picture would swap red with blue and green with
    // white.
    EXPECT_TRUE(near(at({-135.0f, 240.0f}), {255, 0, 0}));
    EXPECT_TRUE(near(at({135.0f, 240.0f}), {0, 255, 0}));
    EXPECT_TRUE(near(at({-135.0f, -240.0f}), {0, 0, 255}));
    EXPECT_TRUE(near(at({135.0f, -240.0f}), {255, 255, 255}));
    // Within the canvas but beyond the image's 270 by 480 half extents.
    EXPECT_FALSE(near(at({-400.0f, 800.0f}), {255, 0, 0})) << "outside the image";
}

TEST(DesktopRenderTest, ShotFailuresAreReported) {
    TempDir dir;
    // No scene is registered or loaded on this host, which is the failure expected first.
    HeadlessHost empty;
    std::string error;
    EXPECT_FALSE(
        RenderSceneToPng(empty.engine(), AssetsDir(), 540, 960, dir.path() / "a.png", &error));
    EXPECT_NE(error.find("no scene"), std::string::npos) << error;

    HeadlessHost host;
    host.engine().RegisterScene("T", [](Scene& s) { Solid(s, nullptr, {}, {10, 10}); });
    host.engine().LoadScene("T");
    // Cleared before each further attempt, so a message left from the previous one cannot satisfy
    // the next search.
    error.clear();
    EXPECT_FALSE(
        RenderSceneToPng(host.engine(), AssetsDir(), 0, 960, dir.path() / "a.png", &error));
    EXPECT_NE(error.find("0x960"), std::string::npos) << error;
    error.clear();
    // The size is valid and a scene is loaded, so what fails here is writing: the directory
    // "missing" was never created, and the call is expected to report that instead of creating it.
    EXPECT_FALSE(RenderSceneToPng(host.engine(), AssetsDir(), 54, 96,
                                  dir.path() / "missing" / "a.png", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

TEST(AnimationPoseTest, StatesSettleAndWalkingMirrorsByX) {
    Animator a;
    a.Play("GrowGlow");  // not in a scene: starts at time 0
    // With a start time of 0, the second argument is also the time elapsed in the state.
    const AnimationPose mid = PoseFor(a, 0.2);
    EXPECT_GT(mid.scale.x, 1.1f);
    EXPECT_GT(mid.glow, 0.0f);
    for (const char* state : {"GrowGlow", "Picking", "Shake", "Pop"}) {
        SCOPED_TRACE(state);
        a.Play(state);
        // Five seconds is past the end of all four states. The comparisons are exact because the
        // pose has to return to rest, not merely approach it.
        const AnimationPose after = PoseFor(a, 5.0);
        EXPECT_EQ(after.scale.x, 1.0f);
        EXPECT_EQ(after.scale.y, 1.0f);
        EXPECT_EQ(after.offset.y, 0.0f);
        EXPECT_EQ(after.rotation, 0.0f);
        EXPECT_EQ(after.glow, 0.0f);
    }
    a.Play("Picking");
    // Early in the state the shape is squashed, which shows that the settled values above are not
    // simply what this state gives at all times.
    EXPECT_LT(PoseFor(a, 0.09).scale.y, 0.8f);

    Animator walker;
    struct Case {
        float x, y;
        bool walking, flip;
    };
    // Walking follows from either axis being non-zero, while the flip needs a negative X. Moving
    // along Y alone walks unflipped, and the final case checks that zeroes stop the walk on an
    // animator that was just walking.
    for (const Case& c : {Case{-1, 1, true, true}, Case{1, -1, true, false},
                          Case{0, 1, true, false}, Case{0, 0, false, false}}) {
        // Both values are set for each case, since the animator is shared and would otherwise keep
        // those of the case before.
        walker.SetFloat("X", c.x);
        walker.SetFloat("Y", c.y);
        bool sawWalkFrame = false, sawOffset = false;
        // The walk frame and the offset come and go during the cycle, so one instant may show
        // neither. Sampling a second in steps of 0.05 collects whether each was ever seen; for the
        // idle case neither may appear in any sample.
        for (double t = 0.0; t < 1.0; t += 0.05) {
            const AnimationPose pose = PoseFor(walker, t);
            EXPECT_EQ(pose.flipX, c.flip);
            sawWalkFrame |= pose.walkFrame;
            sawOffset |= pose.offset.y != 0.0f;
        }
        EXPECT_EQ(sawWalkFrame, c.walking);
        EXPECT_EQ(sawOffset, c.walking);
    }
}

}  // namespace
}  // namespace quillow

namespace quillow {
namespace {

// A software renderer on a small picture, for the caches.
struct SoftwareTarget {
    // Must be declared before the renderer, whose initialiser uses it: members are initialised in
    // order of declaration.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ~SoftwareTarget() {
        // The renderer draws into the surface, so it goes first and the surface after it.
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

TEST(SpriteCacheTest, SteadySizesAreRasterisedOnceAndExactlyAnimationsReuse) {
    // Declared before the cache, so it is destroyed after it and the renderer outlives the cache.
    SoftwareTarget target;
    SpriteCache cache(target.renderer, testing::AssetsDir() / "art");
    for (int frame = 0; frame < 10; ++frame) {
        const SpriteTexture* t = cache.Get("coin", 100.0f, 100.0f);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, 100);
        // Marks the frame boundary. Each pass pairs one request with one EndFrame, as a drawn
        // frame would, and the reuse checked here is measured across those frames.
        cache.EndFrame();
    }
    EXPECT_EQ(cache.rasterisations(), 1);
    // A scale animation growing by 1 % a frame: served from nearby rasters, not one per frame.
    for (int frame = 1; frame <= 30; ++frame) {
        // Runs from 101 to 130, a different size every frame.
        const float side = 100.0f * (1.0f + 0.01f * static_cast<float>(frame));
        ASSERT_NE(cache.Get("coin", side, side), nullptr);
        cache.EndFrame();
    }
    // The total includes the first raster at 100, so thirty new sizes may add at most four.
    EXPECT_LT(cache.rasterisations(), 6);
    // Once it settles, the exact size arrives within three frames.
    const SpriteTexture* settled = nullptr;
    for (int frame = 0; frame < 3; ++frame) {
        // The size differs from the last animated one, 130, and then holds still. Only the third
        // answer is checked, so the first two may still come from a nearby raster.
        settled = cache.Get("coin", 137.0f, 137.0f);
        cache.EndFrame();
    }
    ASSERT_NE(settled, nullptr);
    // Read after EndFrame, so the test relies on the returned texture staying valid past the end
    // of the frame.
    EXPECT_EQ(settled->width, 137);
    // Another shape than the art's is rasterised stretched to it.
    const SpriteTexture* wide = cache.Get("coin", 240.0f, 60.0f);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->width, 240);
    EXPECT_EQ(wide->height, 60);
    EXPECT_EQ(cache.Get("no_such_sprite", 50.0f, 50.0f), nullptr);
    // From the art directory this path leads back to the same coin that loads by its plain name,
    // so null means the form of the name is refused, not that the art is absent.
    EXPECT_EQ(cache.Get("../art/coin", 50.0f, 50.0f), nullptr);
    // A known sprite also gives null when its size comes to less than a pixel, so callers need to
    // check the result even for valid names.
    EXPECT_EQ(cache.Get("coin", 0.3f, 0.3f), nullptr);
}

}  // namespace
}  // namespace quillow
