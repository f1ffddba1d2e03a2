/*
 * Turns the saved levels and balances into what the chooser shows. Being enabled runs Refresh,
 * which first copies the store into `worldLevels` and `coins`; the open test and the progress
 * words then work from those copies alone. ShowAmounts rewrites the balances from the same copies
 * without reading the store again, so it shows what the last read found.
 */
#include "core/UIChoiceFactory.h"

#include <algorithm>
#include <stdexcept>

#include "core/NumberSystem.h"
#include "core/SystemWorlds.h"
#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/Ui.h"

namespace quillow {

// Only the first match is replaced, and a text without the slot comes back unchanged, so a scene
// text may leave a number out.
std::string FillSlot(std::string text, const std::string& slot, const std::string& value) {
    const size_t at = text.find(slot);
    if (at != std::string::npos) {
        text.replace(at, slot.size(), value);
    }
    return text;
}

namespace {

// A null entry counts as missing just like a short list, so callers can use the result without a
// check. The exception names the object, the list and the index to mend in the scene.
template <typename T>
T* At(const std::vector<T*>& list, size_t i, const char* field, const GameObject& owner) {
    if (i >= list.size() || list[i] == nullptr) {
        throw std::logic_error("scene set-up: world chooser \"" + owner.Path() + "\" has no " +
                               field + " " + std::to_string(i));
    }
    return list[i];
}
}  // namespace

int UIChoiceFactory::RequiredLevel(int i) const {
    if (i == 0) {
        return requestOpenWorld;
    }
    if (i == 1) {
        return 2 * requestOpenWorld;
    }
    return 0;
}

// The test for a positive level comes first and guards the array: an index such as -1 or 3 gets 0
// from RequiredLevel and never reaches `worldLevels`. With `requestOpenWorld` at 10, level 10 in
// world 0 is enough and level 9 is not.
bool UIChoiceFactory::IsOpen(int i) const {
    const int required = RequiredLevel(i);
    return required > 0 && worldLevels[static_cast<size_t>(i)] >= required;
}

std::string UIChoiceFactory::ProgressText(int i) const {
    // A world never played has no stored level, and every world starts at level 1.
    const int level = std::max(1, worldLevels.at(static_cast<size_t>(i)));
    // With the default format, a stored level of 0 in world 0 gives "LEVEL 1 / 10".
    return FillSlot(FillSlot(progressFormat, "{level}", std::to_string(level)), "{required}",
                    std::to_string(RequiredLevel(i)));
}

void UIChoiceFactory::OnEnable() {
    Refresh();
}

void UIChoiceFactory::ReadStoredWorlds(const PrefStore& prefs) {
    for (size_t w = 0; w < coins.size(); ++w) {
        const std::string index = std::to_string(w);
        // Keys start with the world index, as in "0Lvl" and "0Coins".
        worldLevels[w] = prefs.GetInt(index + "Lvl");
        double balance = 0.0;
        if (!NumberSystem::TryParseStored(prefs.GetString(index + "Coins"), balance)) {
            // Set again so that nothing a failed parse may have left in `balance` is shown.
            balance = 0.0;
        }
        coins[w] = balance;
    }
}

void UIChoiceFactory::ShowAmounts() {
    // A short `textsCoins` just ends the loop here, while in Refresh it throws.
    for (size_t w = 0; w < coins.size() && w < textsCoins.size(); ++w) {
        AmountView::Rewrite(textsCoins[w], coins[w]);
    }
}

void UIChoiceFactory::Refresh() {
    ReadStoredWorlds(*platform().prefs);
    const int amount = SystemWorlds::In != nullptr ? SystemWorlds::In->AmountWorlds : 3;
    for (int i = 0; i < amount && i < static_cast<int>(coins.size()); ++i) {
        const auto u = static_cast<size_t>(i);
        At(textsCoins, u, "textsCoins", *gameObject)->text =
            NumberSystem::OutputTwoNumbers(coins[u]);
        // The last world has a balance but unlocks nothing. With 3 worlds, passes 0 and 1 set up
        // the controls for worlds 1 and 2, and pass 2 stops here.
        if (i == amount - 1) {
            continue;
        }
        Text* nextCoins = At(textsCoins, u + 1, "textsCoins", *gameObject);
        Image* control = At(openWordButtons, u, "openWordButtons", *gameObject);
        Button* button = control->gameObject->GetComponent<Button>();
        // Progress texts are optional: a short list or a null entry is skipped, unlike the lists
        // read through At.
        if (u < textProgress.size() && textProgress[u] != nullptr) {
            textProgress[u]->text = ProgressText(i);
            textProgress[u]->gameObject->SetActive(!IsOpen(i));
        }
        if (IsOpen(i)) {
            nextCoins->gameObject->SetActive(true);
            At(textNameWorld, u, "textNameWorld", *gameObject)->text = nameWorld.at(u);
            At(imageCoinsWorld, u, "imageCoinsWorld", *gameObject)->gameObject->SetActive(true);
            At(textLock, u, "textLock", *gameObject)->gameObject->SetActive(false);
            At(imageHouseForOpen, u, "imageHouseForOpen", *gameObject)->sprite =
                spriteHouseOpenWorld.at(u);
            control->sprite = openStateButton;
            if (button != nullptr) {
                button->interactable = true;
            }
        } else {
            nextCoins->gameObject->SetActive(false);
            control->sprite = closeStateButton;
            if (button != nullptr) {
                button->interactable = false;
            }
        }
    }
}

}  // namespace quillow
