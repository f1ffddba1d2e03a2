#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "scenes/SceneValues.h"
#include "services/SoundManager.h"
#include "services/Sounds.h"

namespace quillow {

// Small building steps shared by every part of the world scenes.

// A new object under `parent` (or a root) covering `rect`.
inline GameObject* MakeObject(Scene& scene, const std::string& name, GameObject* parent,
                              LayoutRect rect = {}) {
    GameObject* o = scene.CreateObject(name, parent);
    o->localPosition = rect.position;
    o->size = rect.size;
    return o;
}

inline Image* AddImage(GameObject* o, const std::string& sprite, bool raycast = false) {
    auto* image = o->AddComponent<Image>();
    image->sprite = sprite;
    image->raycastTarget = raycast;
    return image;
}

inline Text* AddText(GameObject* o, const std::string& text, float fontSize, Color color = Color{},
                     TextAlign align = TextAlign::Center) {
    auto* label = o->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = align;
    return label;
}

// A control with its picture; `pressed` is shown while the pointer is down (the same picture when
// empty).
inline Button* AddButton(GameObject* o, const std::string& sprite,
                         const std::string& pressed = "") {
    AddImage(o, sprite, true);
    auto* button = o->AddComponent<Button>();
    button->normalSprite = sprite;
    button->pressedSprite = pressed.empty() ? sprite : pressed;
    return button;
}

// Makes a reward control say what it is worth: a coin at the left of its amount and, on a video
// control (`multiplier` not empty, the camera already at its left end), a small tag such as "x3"
// on the camera's corner. The control's own labels keep their names and texts; they only move
// right of the icons.
inline void RewardControlLook(GameObject* control, const std::string& multiplier) {
    Scene& scene = *control->scene();
    const float half = control->size.x * 0.5f;
    const bool video = !multiplier.empty();
    const float coinSize = video ? 52.0f : 60.0f;
    const float coinX = video ? -half + 142.0f : -half + 66.0f;
    const float textLeft = coinX + coinSize * 0.5f + 6.0f;
    for (const auto& child : control->children()) {
        if (Text* label = child->GetComponent<Text>()) {
            child->localPosition.x = (textLeft + half) * 0.5f;
            child->size.x = half - textLeft;
            // The longest amounts ("144.5K") still fit beside the camera and the coin.
            if (video) {
                label->fontSize = std::min(label->fontSize, 48.0f);
            }
        }
    }
    AddImage(MakeObject(scene, "Coin", control, {{coinX, 2.0f}, {coinSize, coinSize}}), "coin");
    if (!video) {
        return;
    }
    GameObject* tag =
        MakeObject(scene, "Multiplier", control, {{-half + 100.0f, 46.0f}, {66.0f, 66.0f}});
    AddImage(tag, "badge");
    AddText(MakeObject(scene, "Label", tag, {{0.0f, 1.0f}, {66.0f, 44.0f}}), multiplier, 40.0f);
}

// The dim behind every modal panel and the canvas it covers.
inline const Color kModalDim{0.0f, 0.0f, 0.0f, 0.713f};
inline const Vec2 kFullScreen{1080.0f, 1920.0f};

// Plays a clip when the sound manager is in the scene (a scene built for a test may have none).
inline void PlayIfHeard(Sounds sound) {
    if (SoundManager::Instance != nullptr) {
        SoundManager::Instance->PlaySound(sound);
    }
}

// The common steps of a builder that adds its part to a world scene already built: finding the
// objects it hooks onto, and placing its own from the layout in its values file.
class ScenePartBuilder {
  protected:
    ScenePartBuilder(Scene& scene, const SceneValues& values) : scene_(scene), v_(values) {}

    [[noreturn]] static void Fail(const std::string& what) {
        throw std::logic_error("scene set-up: " + what);
    }
    GameObject* Need(const std::string& path) const {
        GameObject* o = scene_.Find(path);
        if (o == nullptr) {
            Fail("the world scene has no object \"" + path + "\"");
        }
        return o;
    }
    template <typename T>
    T* NeedOn(const std::string& path, const char* what) const {
        T* part = Need(path)->GetComponent<T>();
        if (part == nullptr) {
            Fail("\"" + path + "\" has no " + what);
        }
        return part;
    }
    GameObject* Make(const std::string& name, GameObject* parent, LayoutRect rect = {}) {
        return MakeObject(scene_, name, parent, rect);
    }
    LayoutRect Rect(const std::string& key) const { return v_.Rect("/layout/" + key); }
    // A hidden full-screen panel under `canvas`: a dim that takes every tap, and a window in the
    // middle.
    GameObject* ModalPanel(GameObject* canvas, const std::string& name, LayoutRect windowRect,
                           GameObject** window) {
        GameObject* panel = Make(name, canvas, {{0.0f, 0.0f}, kFullScreen});
        AddImage(panel, "", true)->color = kModalDim;
        *window = Make("Window", panel, windowRect);
        AddImage(*window, "panel");
        panel->SetActive(false);
        return panel;
    }
    // The cross in a window's corner that closes its panel.
    void CloseControl(GameObject* window, GameObject* panel, LayoutRect rect) {
        Button* close = AddButton(Make("Close", window, rect), "close");
        close->AddListener([panel] {
            PlayIfHeard(Sounds::ClosePanel);
            panel->SetActive(false);
        });
    }

    Scene& scene_;
    const SceneValues& v_;
};

}  // namespace quillow
