/*
 * Plays a coin label from appearance to removal. Start first shifts it sideways onto the canvas,
 * then takes the end point of the rise from the shifted position and starts Animate. That routine
 * lifts the label, holds it, starts one Fade for each visible part and schedules Destroy. The
 * texts must be written before Start runs, because the width is measured once, there.
 */
#include "feedback/AnimationCoinUp.h"

#include <algorithm>
#include <vector>

#include "core/GameManager.h"
#include "core/NumberSystem.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace quillow {

void AnimationCoinUp::RemapReferences(const CloneMap& map) {
    map.Remap(TextIncome);
    map.Remap(ImageCoin);
    map.Remap(textValueCoin);
    map.Remap(textValueCoinX3);
}

namespace {

// About how wide the game's bold font sets a character, as a share of the font size.
constexpr float kCharWidth = 0.62f;

// Widens [left, right] by the canvas span one shown part of a label covers along x; a text counts
// as far as its characters reach.
void Extend(const GameObject& part, float& left, float& right) {
    if (!part.activeSelf()) {
        return;
    }
    // Canvas units per local unit along x: a label may sit under a stretched parent.
    const Affine2 world = part.LocalToWorld();
    // The translation cancels out in this difference, leaving the canvas length of one local unit.
    // With a scale of 2, a part 30 units wide gets half = 30.
    const float scale = Distance(world.Apply({1.0f, 0.0f}), world.Apply({}));
    const float x = part.position().x;
    const float half = part.size.x * 0.5f * scale;
    if (const Text* text = part.GetComponent<Text>(); text != nullptr && text->enabled()) {
        // The characters decide the width, not the box: "+250" at font size 20 and scale 1 counts
        // as 4 * 20 * 0.62 = 49.6. Markup is stripped first so that tags add nothing.
        const float width = static_cast<float>(StripRichText(text->text).size()) * text->fontSize *
                            kCharWidth * scale;
        float from = x - width * 0.5f;
        if (text->alignment == TextAlign::Left) {
            from = x - half;
        } else if (text->alignment == TextAlign::Right) {
            from = x + half - width;
        }
        left = std::min(left, from);
        right = std::max(right, from + width);
        return;
    }
    if (const Image* image = part.GetComponent<Image>(); image != nullptr && image->enabled()) {
        left = std::min(left, x - half);
        right = std::max(right, x + half);
    }
}

}  // namespace

void AnimationCoinUp::KeepOnCanvas() {
    if (GameManager::In == nullptr || GameManager::In->canvas == nullptr) {
        return;
    }
    // The canvas is taken as centred on x = 0, with a margin of 8 at each side: a width of 720
    // gives an edge of 352.
    const float edge = GameManager::In->canvas->size.x * 0.5f - 8.0f;
    // The span starts as the label's own position, so a label without measurable children is still
    // kept inside. Only direct children are measured.
    float left = gameObject->position().x;
    float right = left;
    for (const auto& child : gameObject->children()) {
        Extend(*child, left, right);
    }
    float shift = 0.0f;
    // With an edge of 352 and a right end at 380, the shift is -28. The right side is tested
    // first, so a label too wide for the canvas ends flush right.
    if (right > edge) {
        shift = edge - right;
    } else if (left < -edge) {
        shift = -edge - left;
    }
    if (shift != 0.0f) {
        gameObject->SetPosition(gameObject->position() + Vec2{shift, 0.0f});
    }
}

void AnimationCoinUp::Start() {
    // The creator has written the amount by now, so the label knows how wide it is.
    KeepOnCanvas();
    // Taken after the shift; a target from the earlier position would pull the label back sideways
    // as it rises.
    pointUp = gameObject->localPosition + Vec2{0.0f, riseDistance};
    StartRoutine(Animate());
}

void AnimationCoinUp::Destroy() {
    engine().Destroy(gameObject);
}

Routine AnimationCoinUp::Animate() {
    if (ImageCoin != nullptr) {
        ImageCoin->SetEnabled(true);
    }
    if (textValueCoin != nullptr) {
        textValueCoin->SetEnabled(true);
    }
    const double boost = GameManager::In != nullptr ? GameManager::In->ProfitBoost : 1.0;
    if (boost > 1.0 && textValueCoinX3 != nullptr) {
        std::string text = "x";
        text += NumberSystem::GeneralFormat(boost);
        textValueCoinX3->text = std::move(text);
        textValueCoinX3->SetEnabled(true);
    }
    // The exact comparison relies on MoveTowards landing on the target once the rest is shorter
    // than a step. At speed 100, a rise of 50 takes about half a second.
    while (!(gameObject->localPosition == pointUp)) {
        gameObject->localPosition =
            MoveTowards(gameObject->localPosition, pointUp, Time().deltaTime * boxSpeedMove);
        co_await WaitForSeconds(0.001);
    }
    co_await WaitForSeconds(0.4);
    std::vector<GameObject*> parts;
    for (const auto& child : gameObject->children()) {
        child->ForEachInTree([&parts](GameObject& part) {
            if (part.activeInHierarchy()) {
                parts.push_back(&part);
            }
        });
    }
    for (GameObject* part : parts) {
        StartRoutine(Fade(part));
    }
    // The removal runs on its own timer and does not wait for the fades, so they must fit into 1.6
    // s. The delay counts from the start of the fades.
    Invoke("Destroy", 1.6f, [this] { Destroy(); });
}

// An image takes precedence over a text on the same object. A text beside a particle system, or a
// part with neither, ends the routine at once.
Routine AnimationCoinUp::Fade(GameObject* part) {
    Image* image = part->GetComponent<Image>();
    Text* text = image == nullptr ? part->GetComponent<Text>() : nullptr;
    if (image == nullptr && (text == nullptr || part->GetComponent<ParticleSystem>() != nullptr)) {
        co_return;
    }
    for (float a = 1.0f; a > 0.0f; a -= 0.05f) {
        if (image != nullptr) {
            // The image's tint is replaced by white, while a text below keeps its colour and
            // changes only in opacity.
            image->color = Color{1.0f, 1.0f, 1.0f, a};
        } else {
            text->color.a = a;
        }
        co_await WaitForSeconds(0.001);
    }
}

}  // namespace quillow
