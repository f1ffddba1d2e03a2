#include "core/UIChoiceFactory.h"

#include <stdexcept>

#include "core/NumberSystem.h"
#include "core/SystemWorlds.h"
#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/Ui.h"

namespace quillow {

namespace {
template <typename T>
T* At(const std::vector<T*>& list, size_t i, const char* field, const GameObject& owner) {
    if (i >= list.size() || list[i] == nullptr) {
        throw std::logic_error("scene set-up: world chooser \"" + owner.Path() + "\" has no " +
                               field + " " + std::to_string(i));
    }
    return list[i];
}
}  // namespace

bool UIChoiceFactory::IsOpen(int i) const {
    if (i == 0) {
        return worldLevels[0] >= requestOpenWorld;
    }
    if (i == 1) {
        return worldLevels[1] >= 2 * requestOpenWorld;
    }
    return false;
}

void UIChoiceFactory::OnEnable() {
    Refresh();
}

void UIChoiceFactory::ReadStoredWorlds(const PrefStore& prefs) {
    for (size_t w = 0; w < coins.size(); ++w) {
        const std::string index = std::to_string(w);
        worldLevels[w] = prefs.GetInt(index + "Lvl");
        double balance = 0.0;
        if (!NumberSystem::TryParseStored(prefs.GetString(index + "Coins"), balance)) {
            balance = 0.0;
        }
        coins[w] = balance;
    }
}

void UIChoiceFactory::ShowAmounts() {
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
        if (i == amount - 1) {
            continue;
        }
        Text* nextCoins = At(textsCoins, u + 1, "textsCoins", *gameObject);
        Image* control = At(openWordButtons, u, "openWordButtons", *gameObject);
        Button* button = control->gameObject->GetComponent<Button>();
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
