#pragma once

#include <string>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "scenes/SceneValues.h"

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

}  // namespace quillow
