/*
 * Keeps stacked panels from darkening the screen twice and lets Escape close the front one.
 * BuildModalDims collects the dims once, in canvas order, so it must run after the panels are
 * built and before a fade changes their colour. Both update methods walk that list backwards, from
 * front to back.
 */
#include "scenes/ModalDims.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "scenes/SceneKit.h"

namespace quillow {

namespace {

// A dim counts as covering once its fade-in has reached the modal strength.
constexpr float kCoveringSlack = 0.01f;

bool IsModalDim(const GameObject& o, const Image* image) {
    return image != nullptr && image->sprite.empty() && image->raycastTarget &&
           o.size.x >= kFullScreen.x && o.size.y >= kFullScreen.y && image->color == kModalDim;
}

}  // namespace

void ModalDims::Update() {
    if (!input().GetKeyDown(Key::Escape)) {
        return;
    }
    for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
        GameObject* panel = (*it)->gameObject;
        if (!panel->activeInHierarchy()) {
            continue;
        }
        GameObject* close = panel->Find("Window/Close");
        Button* button = close != nullptr ? close->GetComponent<Button>() : nullptr;
        if (button != nullptr && close->activeInHierarchy()) {
            button->Click();
        }
        // Stops at the front open panel even if it has no usable close button, so Escape does not
        // reach a panel behind it.
        return;
    }
}

void ModalDims::LateUpdate() {
    bool covered = false;
    for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
        Image* dim = *it;
        if (!dim->gameObject->activeInHierarchy()) {
            // A closed panel opens with its own dim, whatever was open when it closed.
            dim->SetEnabled(true);
            continue;
        }
        dim->SetEnabled(!covered);
        // While the front dim is still fading in, the one behind stays on; once the front is
        // within 0.01 of full strength, those behind go off.
        if (!covered && dim->color.a >= kModalDim.a - kCoveringSlack) {
            covered = true;
        }
    }
}

ModalDims* BuildModalDims(Scene& scene) {
    GameObject* canvas = scene.Find("Canvas");
    if (canvas == nullptr) {
        return nullptr;
    }
    auto* keeper = MakeObject(scene, "ModalDims", nullptr)->AddComponent<ModalDims>();
    for (const auto& child : canvas->children()) {
        Image* image = child->GetComponent<Image>();
        if (IsModalDim(*child, image)) {
            keeper->dims.push_back(image);
        }
    }
    return keeper;
}

}  // namespace quillow
