#pragma once

#include <vector>

#include "platform/Component.h"

namespace quillow {

class Image;
class Scene;

// Keeps the screen behind the modal panels dimmed once, however many are open: the topmost open
// panel's dim is drawn, and the dims of open panels under a fully dimmed one are switched off, so
// a prompt that opens over another panel looks as dark as one that opens alone. A panel whose dim
// is fading (opening or closing) lets the dims under it show until it is fully dimmed again.
class ModalDims : public Behaviour<ModalDims> {
  public:
    // The panels' dims in draw order, the last drawn on top.
    std::vector<Image*> dims;

    // Escape (or a phone's back key) closes the topmost open panel through its close control;
    // a panel without one stays, as it waits for an answer.
    void Update() override;
    void LateUpdate() override;
};

// Finds every modal panel of a built world scene (a full-screen dim right under the canvas) and
// adds the keeper of their dims. Runs after every part has added its panels.
ModalDims* BuildModalDims(Scene& scene);

}  // namespace quillow
