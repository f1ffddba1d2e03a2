#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Lvl.h"
#include "core/NextWorldCaption.h"
#include "core/UIChoiceFactory.h"
#include "core/UIUpdateBehavior.h"
#include "helpers/WorldFixture.h"
#include "platform/desktop/TextCache.h"

// The goal captions measured with the window's own font: every text they can show stays on one
// line of its box, in the window's first size and at the full canvas size, so that a caption never
// wraps onto the price, "LVL n" or a control.

namespace quillow {
namespace {

struct Shown {
    std::string text;
    const GameObject* box;
};

class CaptionFitTest : public WorldFixture {
  protected:
    CaptionFitTest()
        : fonts_(nullptr, {std::filesystem::path(QUILLOW_SOURCE_DATA_DIR) / "fonts",
                           "/usr/share/fonts/truetype/dejavu",
                           "/usr/local/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF"}) {}

    // Every text the captions of `world` can show, with the box it is shown in.
    std::vector<Shown> Captions(int world) {
        Restart(world);
        host.Frame();
        std::vector<Shown> shown;
        for (const char* name : {"PROFIT", "WORKER", "FIELD"}) {
            const GameObject& control = Control(name);
            const auto* card = control.GetComponent<UIUpdateBehavior>();
            UpdateData::Update track = Track(name);
            for (track.CurrentUpdate = 0; track.CurrentUpdate < track.MaxUpdate;
                 ++track.CurrentUpdate) {
                shown.push_back({UIUpdateBehavior::NextGainCaption(track, card->gainFormat),
                                 card->nextGain->gameObject});
            }
        }
        auto* next = Find("TopBar/NextWorld").GetComponent<NextWorldCaption>();
        for (int level = 1; level <= Lvl::In->maxLvl; ++level) {
            Lvl::In->CurrentLvl = level;
            shown.push_back({next->Caption(), next->gameObject});
        }
        auto* chooser = Find("PanelWorlds").GetComponent<UIChoiceFactory>();
        for (int i = 0; i + 1 < kWorldCount; ++i) {
            for (int level = 1; level <= Lvl::In->maxLvl; ++level) {
                chooser->worldLevels[static_cast<size_t>(i)] = level;
                shown.push_back({chooser->ProgressText(i),
                                 chooser->textProgress[static_cast<size_t>(i)]->gameObject});
            }
        }
        return shown;
    }

    TextCache fonts_;
};

TEST_F(CaptionFitTest, EveryCaptionStaysOnOneLineOfItsBox) {
    ASSERT_TRUE(fonts_.HasFont()) << "the DejaVu Sans font is installed";
    int measured = 0;
    for (int world = 0; world < kWorldCount; ++world) {
        for (const Shown& s : Captions(world)) {
            if (s.text.empty()) {
                continue;
            }
            const Text* label = s.box->GetComponent<Text>();
            ASSERT_NE(label, nullptr) << s.box->Path();
            // The window's first size shows the canvas at half its size; hinting makes small texts
            // relatively wider, so both that and the full size are measured.
            for (const float scale : {0.5f, 0.75f, 1.0f}) {
                const int pixels = static_cast<int>(std::lround(label->fontSize * scale));
                const float width = fonts_.Width(s.text, pixels, label->bold);
                EXPECT_LE(width, s.box->size.x * scale)
                    << "\"" << s.text << "\" in " << s.box->Path() << " at scale " << scale;
                ++measured;
            }
        }
    }
    EXPECT_GT(measured, 300);
}

}  // namespace
}  // namespace quillow
