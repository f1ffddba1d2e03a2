#include "core/AmountView.h"

#include "core/NumberSystem.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace quillow {

void AmountView::ShowAllAmounts(const Scene& scene) {
    scene.ForEachObject([](GameObject& object) {
        for (const auto& component : object.components()) {
            if (auto* view = dynamic_cast<AmountView*>(component.get())) {
                view->ShowAmounts();
            }
        }
    });
}

void AmountView::Rewrite(Text* label, double amount, int decimals) {
    if (label == nullptr) {
        return;
    }
    using Notation = NumberSystem::Notation;
    for (const Notation n : {Notation::Suffixes, Notation::Scientific, Notation::Engineering}) {
        if (label->text == NumberSystem::InNotation(amount, decimals, n)) {
            label->text = decimals >= 2 ? NumberSystem::OutputTwoNumbers(amount)
                                        : NumberSystem::Output(amount);
            return;
        }
    }
}

}  // namespace quillow
