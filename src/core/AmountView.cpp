/*
 * Finds the amount views of a scene and rewrites their labels after a change of notation, touching
 * a label only when its text proves to be the given amount.
 */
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

void AmountView::Rewrite(Text* label, double amount) {
    if (label == nullptr) {
        return;
    }
    using Notation = NumberSystem::Notation;
    // The label's own text reveals its decimals: one is tried before two, each in the three
    // notations, and the first exact match decides.
    for (const int decimals : {1, 2}) {
        for (const Notation n : {Notation::Suffixes, Notation::Scientific, Notation::Engineering}) {
            if (label->text == NumberSystem::InNotation(amount, decimals, n)) {
                label->text = NumberSystem::InNotation(amount, decimals, NumberSystem::notation);
                return;
            }
        }
    }
}

}  // namespace quillow
