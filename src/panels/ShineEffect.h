#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

namespace quillow {

class GameObject;
class Image;

// A light streak (a child of the highlighted control) that sweeps across it along x, jumps back,
// pauses and sweeps again while `shouldPlayEffect` is set.
class ShineEffect : public Behaviour<ShineEffect> {
  public:
    GameObject* shine = nullptr;
    // Seconds of one sweep, and of the pause between sweeps.
    float duration = 1.0f;
    float periodicity = 2.0f;
    // Starts by itself when the control is shown, and stops when it is hidden.
    bool startOnEnable = false;
    bool shouldPlayEffect = false;
    // Set while a shine routine claims this effect; stopShine clears it without ending that
    // routine, which then idles until sweeps are wanted again.
    bool isPlaying = false;
    // The streak's local x on the first frame: where every sweep starts.
    float cachedXPos = 0.0f;

    void startShine();
    void stopShine();

    // The routine behind startShine; it ends at once when another already claims the effect.
    Routine ShineRoutine();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    void CacheRest();
    bool cached_ = false;
};

// Keeps a streak invisible at both ends of its sweep and brightest in the middle, so that a
// streak resting beside its control (there is no clipping) never shows.
class ShineStreak : public Behaviour<ShineStreak> {
  public:
    Image* image = nullptr;
    // Half the sweep: the streak rests at -reach and sweeps to +reach.
    float reach = 100.0f;
    float peakAlpha = 0.85f;

    // The opacity at local x.
    float AlphaAt(float x) const;
    void LateUpdate() override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace quillow
