/*
 * Start checks the scene links and draws the caption, then Update redraws it through Show only
 * when the level differs from the one last drawn.
 */
#include "core/NextWorldCaption.h"

#include <stdexcept>

#include "core/Lvl.h"
#include "core/UIChoiceFactory.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace quillow {

std::string NextWorldCaption::Caption() const {
    const int required = chooser->RequiredLevel(world);
    const auto next = static_cast<size_t>(world + 1);
    // With three names, world 2 gives next 3 and stops here, which keeps the index below in range.
    if (required <= 0 || next >= worldNames.size() || lvl->CurrentLvl >= required) {
        return "";
    }
    return FillSlot(FillSlot(format, "{world}", worldNames[next]), "{level}",
                    std::to_string(required));
}

void NextWorldCaption::Start() {
    if (label == nullptr || lvl == nullptr || chooser == nullptr) {
        throw std::logic_error("scene set-up: next-world caption \"" + gameObject->Path() +
                               "\" needs its label, the level and the world chooser");
    }
    Show();
}

// The level changes a few times an hour, so a comparison a frame is all this costs.
void NextWorldCaption::Update() {
    // Only the level is compared, so a new world, format or name list stays unseen until the level
    // changes.
    if (lvl->CurrentLvl != shownLevel_) {
        Show();
    }
}

void NextWorldCaption::Show() {
    shownLevel_ = lvl->CurrentLvl;
    label->text = Caption();
    label->SetEnabled(!label->text.empty());
}

}  // namespace quillow
