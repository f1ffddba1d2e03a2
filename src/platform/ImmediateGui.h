#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace quillow {

class Component;

// A rectangle on the screen in whole pixels, origin at the top-left, y down.
struct GuiRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where a label's text sits inside its rectangle.
enum class GuiAnchor { UpperLeft, UpperCenter, UpperRight };

// One label asked for in a pass. The text may run past the rectangle; nothing is clipped.
struct GuiLabel {
    GuiRect rect;
    std::string text;
    int fontSize = 14;
    Color color;
    GuiAnchor anchor = GuiAnchor::UpperLeft;
};

// The host's immediate-mode interface: overlays that are laid out in screen pixels and asked for
// anew at every drawing of the screen, instead of living in the scene. A component subscribes
// while it is shown; a back end that draws runs one pass per drawing at the size it draws and
// then draws the labels of that pass over the scene.
class ImmediateGui {
  public:
    using Pass = std::function<void(ImmediateGui&)>;

    // Replaces the owner's pass if it has one.
    void Subscribe(const Component* owner, Pass pass);
    void Unsubscribe(const Component* owner);
    bool Subscribed(const Component* owner) const;

    // Forgets the last pass's labels and calls every subscriber, in subscription order, then the
    // host's pass, for a screen of the given size.
    void RunPass(int screenWidth, int screenHeight);
    // The host's own overlay, drawn over every subscriber's and kept when a scene goes.
    void SetHostPass(Pass pass) { hostPass_ = std::move(pass); }

    // --- for the subscribers, during a pass ---
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void Label(const GuiLabel& label) { labels_.push_back(label); }

    // --- for the back end ---
    const std::vector<GuiLabel>& labels() const { return labels_; }
    // Drops every subscriber and label (the scene that held them is gone).
    void Clear();

  private:
    struct Subscriber {
        const Component* owner;
        Pass pass;
    };
    std::vector<Subscriber> subscribers_;
    Pass hostPass_;
    std::vector<GuiLabel> labels_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

}  // namespace quillow
