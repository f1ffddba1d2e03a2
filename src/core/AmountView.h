#pragma once

#include <string>

namespace quillow {

class Scene;
class Text;

// A component that writes amounts on its labels. When the player picks another notation every
// one in the scene is told at once, so that no label keeps the old notation until it next
// changes.
class AmountView {
  public:
    virtual ~AmountView() = default;
    // Writes the amounts again in the current notation.
    virtual void ShowAmounts() = 0;

    // Tells every AmountView of the scene, on shown and hidden objects alike.
    static void ShowAllAmounts(const Scene& scene);
    // Writes `amount` on `label` in the current notation, with as many decimals as it shows,
    // when the label shows that amount in any notation; a label that shows anything else, a
    // count under way or "MAX", is left to whoever writes it.
    static void Rewrite(Text* label, double amount);
};

}  // namespace quillow
