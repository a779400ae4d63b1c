#pragma once

#include <functional>
#include <string>

#include "core/framework/scene_links.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

class InteractiveSystem;

namespace ZorvikPlugin::UI::RateUs {

// EaseOutElastic(start, end, p): start at p 0, end at p 1, a damped swing past end in between.
float EaseOutElastic(float start, float end, float p);

// The simple rate-now dialog: it springs open and answers true (rate now) or false (later).
class RateUsDialog : public engine::Component {
public:
    // The entry animation's step: 51 frames from p 0 to p 1.
    static constexpr int ENTRY_STEPS = 50;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("rateUsDialog", &RateUsDialog::rateUsDialog);
    }

    RateUsDialog();
    void OnFirstFrame() override;

    // The first and second labels of the dialog, in hierarchy order.
    void SetButtonText(const std::string& ok, const std::string& later);
    void RateNow();
    void Later();

    std::function<void(bool)> handler;
    engine::Ref<engine::SceneObject> rateUsDialog;

private:
    engine::Routine Entry();
    void Answer(bool rateNow);
    bool answered = false;
};

// The rate-us play timer: it gathers 180 s of play in playable scenes (at most 150 s of it survive
// a scene that is not one), waits until no finger is down and 1.5 s more, then offers the star
// dialog once. Any answer ends it for the run: its object destroys itself.
//
// The scene loader reaches it through RateUsTimerLink, each scene's host hands itself over when it
// initialises, and the launch counter and the dialog-showing flag are the navigator's.
class LovingTheGame : public engine::Component, public RateUsTimerLink {
public:
    static constexpr const char* RATE_THE_APP = "RATE_THE_APP";
    // Play time kept across a stop (a non-playable scene), seconds.
    static constexpr float KEPT_SECONDS = 150;
    static constexpr float SETTLE_SECONDS = 1.5f;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("time", &LovingTheGame::time);
        f.Field("timeToDisplay", &LovingTheGame::timeToDisplay);
    }

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

    static bool IsRated();
    static void SetIsRated(bool rated);

    void tryShowDialog() override;
    void StopTimer() override;
    void SetInteractiveSystem(InteractiveSystem* host) override;
    bool IsCounting() const { return counting; }

    engine::Ref<InteractiveSystem> interactiveSystem;
    float time = 0; // seconds of play counted
    float timeToDisplay = 180;
    engine::RoutineHandle countingRoutine;

private:
    engine::Routine CountPlay();
    void OnAnswer(bool rated);
    bool counting = false;
};

} // namespace ZorvikPlugin::UI::RateUs
