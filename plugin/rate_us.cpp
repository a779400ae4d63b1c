/*
 * Runs two rating prompts: a two-button dialog that reports one answer through its handler, and a
 * play timer that opens the star dialog. tryShowDialog starts CountPlay, which adds up frame
 * times, waits for fingers to lift, opens the dialog through the root's ui and gets the reply in
 * OnAnswer. StopTimer ends the count and keeps part of it for the next start. The timer publishes
 * itself in RateUsTimerLink when created, and shares the launch count and the popped flag with
 * GameManager_2.
 */
#include "plugin/rate_us.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/framework/game_manager_2.h"
#include "core/scene/iinput_system.h"
#include "core/scene/interactive_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/io/preferences.h"
#include "engine/ui/text.h"
#include "plugin/plugin_manager.h"
#include "plugin/ui_manager.h"

namespace ZorvikPlugin::UI::RateUs {

float EaseOutElastic(float start, float end, float p)
{
    if (p <= 0)
        return start;
    // The formula alone would leave about 0.0005 of the distance at p 1, so the end value is
    // returned exactly.
    if (p >= 1)
        return end;
    const float c = end - start;
    constexpr float period = 0.3f;
    constexpr float shift = period / 4; // 0.075
    // The quarter-period shift makes the sine -1 at p 0, so the curve begins at start. From 0.5 to
    // 1, p 0.15 gives 0.5 * 0.354 + 1, about 1.18.
    return c * std::pow(2.f, -10 * p) * std::sin((p - shift) * (2 * std::numbers::pi_v<float>) / period) + c + start;
}

// ---------------------------------------------------------------- RateUsDialog

RateUsDialog::RateUsDialog()
{
    RegisterMethod("RateNow", [this] { RateNow(); });
    RegisterMethod("Later", [this] { Later(); });
}

void RateUsDialog::OnFirstFrame() { StartCoroutine(Entry()); }

engine::Routine RateUsDialog::Entry()
{
    // p by index, not by adding 0.02: fifty float additions miss 1 and the panel would end off size.
    for (int step = 0; step <= ENTRY_STEPS; ++step) {
        // Tested again after each wait: the animation stops at the first step that finds the
        // reference empty.
        if (!rateUsDialog)
            co_return;
        const float p = static_cast<float>(step) / ENTRY_STEPS;
        const float s = EaseOutElastic(0.5f, 1, p);
        rateUsDialog->transform().SetLocalScale({s, s, 1});
        if (step < ENTRY_STEPS)
            co_await engine::NextFrame{};
    }
}

void RateUsDialog::SetButtonText(const std::string& ok, const std::string& later)
{
    // Inactive labels are included so that a hidden one does not shift the indices below.
    std::vector<engine::Text*> labels = GetComponentsInChildren<engine::Text>(engine::Inactive::Include);
    if (labels.size() > 0)
        labels[0]->text = ok;
    if (labels.size() > 1)
        labels[1]->text = later;
}

void RateUsDialog::RateNow() { Answer(true); }
void RateUsDialog::Later() { Answer(false); }

void RateUsDialog::Answer(bool rateNow)
{
    // The first answer wins; a second tap neither destroys again nor calls the handler twice.
    if (answered)
        return;
    answered = true;
    engine::World::Current().Destroy(object());
    if (handler) {
        // Moved to a local and cleared before the call, so the member is already empty while the
        // handler runs.
        std::function<void(bool)> answerTo = std::move(handler);
        handler = nullptr;
        answerTo(rateNow);
    }
}

// ---------------------------------------------------------------- LovingTheGame

void LovingTheGame::OnCreated() { RateUsTimerLink::Set(this); }

void LovingTheGame::OnFirstFrame() { time = 0; }

void LovingTheGame::OnDestroyed()
{
    // Another timer may have taken the link since; its entry must stay.
    if (RateUsTimerLink::Current() == this)
        RateUsTimerLink::Set(nullptr);
}

bool LovingTheGame::IsRated() { return engine::Preferences::GetInt(RATE_THE_APP, 0) == 1; }

void LovingTheGame::SetIsRated(bool rated)
{
    engine::Preferences::SetInt(RATE_THE_APP, rated ? 1 : 0);
    engine::Preferences::Save();
}

void LovingTheGame::SetInteractiveSystem(InteractiveSystem* host) { interactiveSystem = host; }

void LovingTheGame::tryShowDialog()
{
    Core::GameManager_2* nav = Core::GameManager_2::Registered();
    // A missing navigator counts as "not popped yet". The count test also holds back the prompt
    // after a refusal, because OnAnswer sets the count to 0.
    if (IsRated() || (nav && nav->isRateUsDialogPopped) || Core::GameManager_2::Count() <= 0)
        return;
    if (counting)
        return; // the running count goes on: one count, each frame once
    counting = true;
    countingRoutine = StartCoroutine(CountPlay());
}

void LovingTheGame::StopTimer()
{
    if (!countingRoutine)
        return;
    StopCoroutine(countingRoutine);
    countingRoutine = {};
    counting = false;
    // With 180 s to reach, a stop at 170 keeps 150 and leaves 30 to play; a stop at 40 keeps 40. A
    // stop during the waits after the count is cut to 150 too.
    time = std::clamp(time, 0.f, KEPT_SECONDS);
}

engine::Routine LovingTheGame::CountPlay()
{
    while (time < timeToDisplay) {
        time += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    // A finger on the scene is a child in the middle of play: the prompt waits until it lifts.
    while (interactiveSystem && interactiveSystem->InputSystem() && interactiveSystem->InputSystem()->noOFTouches() > 0)
        co_await engine::NextFrame{};
    co_await engine::Seconds{SETTLE_SECONDS};
    counting = false;

    Core::GameManager_2* nav = Core::GameManager_2::Registered();
    // Raised before the dialog opens, so tryShowDialog refuses from here on although counting is
    // false again.
    if (nav)
        nav->isRateUsDialogPopped = true;
    PluginManager* root = PluginManager::Instance();
    if (!root || !root->ui) {
        engine::Log::Warning("LovingTheGame: no plug-in root to show the rating dialog");
        co_return;
    }
    // The callback holds a reference and tests it, since the dialog can be answered after this
    // timer is gone.
    engine::Ref<LovingTheGame> self = this;
    root->ui->ShowRateUsWithFeedback([self](bool rated) {
        if (self)
            self->OnAnswer(rated);
    });
}

void LovingTheGame::OnAnswer(bool rated)
{
    if (rated)
        SetIsRated(true);
    else
        Core::GameManager_2::SetCount(0);
    // No further prompt in this run: the loader finds no timer from now on.
    if (RateUsTimerLink::Current() == this)
        RateUsTimerLink::Set(nullptr);
    engine::World::Current().Destroy(object());
}

} // namespace ZorvikPlugin::UI::RateUs
