#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Input.h"
#include "platform/Math.h"

namespace quillow {

struct RgbImage;

enum class TextAlign { Left, Center, Right };

// A text label. Rich text allows <color=#rrggbb>...</color> (and <b>, which is kept as plain).
class Text : public Behaviour<Text> {
  public:
    Text() { pointerRole_ = kPointerTarget; }
    std::string text;
    Color color;
    float fontSize = 48.0f;
    TextAlign alignment = TextAlign::Center;
    bool richText = true;
    bool bold = true;
    bool raycastTarget = false;

    bool TakesPointerAt(Vec2 world) const override;
};

// One run of a label's text in one colour, after rich-text tags are read.
struct TextRun {
    std::string text;
    Color color;
};
// Splits rich text into coloured runs; tags that are not understood stay as literal text.
std::vector<TextRun> ParseRichText(const std::string& text, const Color& base);
// The text with every understood tag removed.
std::string StripRichText(const std::string& text);

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

// A picture: a sprite id (an SVG file name under data/art without its ending), a tint colour
// whose alpha is the opacity, and an optional partial fill.
class Image : public Behaviour<Image> {
  public:
    Image() { pointerRole_ = kPointerTarget; }
    std::string sprite;
    // A picture made at run time (a screenshot); when set it is drawn instead of the sprite.
    std::shared_ptr<const RgbImage> picture;
    Color color;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;
    // For radial fills: true runs clockwise from the top.
    bool fillClockwise = true;
    bool raycastTarget = true;
    bool preserveAspect = false;

    bool TakesPointerAt(Vec2 world) const override;
};

// A clickable control. The pressed sprite is shown on the sibling Image while the pointer is down.
class Button : public Behaviour<Button>,
               public IPointerClickHandler,
               public IPointerDownHandler,
               public IPointerUpHandler {
  public:
    bool interactable = true;
    std::string normalSprite;
    std::string pressedSprite;
    std::string disabledSprite;
    std::vector<std::function<void()>> onClick;
    bool pressed = false;

    void AddListener(std::function<void()> call) { onClick.push_back(std::move(call)); }
    void OnPointerClick(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    // Calls every binding as a click would, if interactable.
    void Click();
};

// Plays named states and holds float parameters; the scene painter turns the current state into
// a small procedural animation.
class Animator : public Behaviour<Animator> {
  public:
    std::string currentState;
    double stateStartTime = 0.0;  // unscaled engine time when the state began
    int playCount = 0;
    std::map<std::string, float> floats;

    void Play(const std::string& state);
    void SetFloat(const std::string& name, float value) { floats[name] = value; }
    float GetFloat(const std::string& name) const;
};

// A simple emitter: the scene painter draws its particles while it plays.
class ParticleSystem : public Behaviour<ParticleSystem> {
  public:
    std::string sprite = "particle";
    Color color;
    float rate = 20.0f;       // particles per second
    float lifetime = 1.0f;    // seconds
    float speed = 200.0f;     // canvas units per second
    float spread = 360.0f;    // degrees around `direction`
    float direction = 90.0f;  // degrees, 90 is up
    float particleSize = 24.0f;
    int burst = 0;  // particles emitted at once on Play
    bool loop = true;
    bool playOnAwake = false;
    bool isPlaying = false;
    double playStartTime = 0.0;
    int playCount = 0;

    void Awake() override;
    void Play();
    void Stop();
};

// A screen-space container with the reference resolution the layout was made for.
class Canvas : public Behaviour<Canvas> {
  public:
    Vec2 referenceResolution{1080.0f, 1920.0f};
};

// Multiplies the opacity of everything under it; blocks raycasts when it says so.
class CanvasGroup : public Behaviour<CanvasGroup> {
  public:
    CanvasGroup() { pointerRole_ = kPointerGroup; }
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    bool interactable = true;

    bool PassesPointerThrough() const override { return enabled() && !blocksRaycasts; }
};

}  // namespace quillow

namespace quillow {

// The scene's camera; image effects sit beside it on the same object.
class Camera : public Behaviour<Camera> {
  public:
    Color background = Color::Rgba(135, 206, 235);
};

// A screen-wide glow drawn over the frame while enabled.
class BloomOptimized : public Behaviour<BloomOptimized> {
  public:
    float threshold = 0.25f;
    float intensity = 0.75f;
    Color tint = Color::Rgba(255, 236, 160);
};

// A screen-wide blur drawn over the frame while enabled.
class BlurOptimized : public Behaviour<BlurOptimized> {
  public:
    float blurSize = 3.0f;
    int blurIterations = 2;
};

}  // namespace quillow
