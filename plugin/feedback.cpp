/*
 * Drives two forms: one posts the player's words with device details, the other asks for a star
 * rating and reports the result to a callback. The feedback form goes from Send to Post to Close.
 * In the rating dialog SetButtonText comes first, as it stores the callback and finds the labels
 * that Star recolours; the closing buttons then end in Close, with or without an Answer before it.
 */
#include "plugin/feedback.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/io/web.h"
#include "engine/services/device.h"
#include "engine/services/url_opener.h"
#include "plugin/plugin_manager.h"
#include "plugin/ui_manager.h"
#include "plugin/zorvik_plugin_config.h"

namespace ZorvikPlugin::UI::Feedback {

// ---------------------------------------------------------------- Feedback

Feedback::Feedback()
{
    RegisterMethod("Send", [this] { Send(); });
    RegisterMethod("Close", [this] { Close(); });
}

std::string Feedback::Message(const std::string& typed)
{
    using engine::DeviceInfo;
    return typed + "\n\n\nApp Name - " + DeviceInfo::ProductName() + "\nDevice Model - " + DeviceInfo::DeviceModel() +
           "\nDevice Type - " + DeviceInfo::TypeName() + "\nOperating System - " + DeviceInfo::OperatingSystem() +
           "\nSystem Memory Size - " + std::to_string(DeviceInfo::SystemMemoryMB()) + " MB\nProcessor Type - " +
           DeviceInfo::ProcessorType() + "\nGraphics Device Name - " + DeviceInfo::GraphicsDeviceName() +
           "\nGraphics Memory Size - " + std::to_string(DeviceInfo::GraphicsMemoryMB()) + " MB";
}

void Feedback::Send()
{
    const std::string typed = feedback ? feedback->text() : std::string();
    const ZorvikPluginConfig& config = ZorvikPluginConfig::Get();
    // `sending` is not reset afterwards: the form closes once the post ends, so one form sends at
    // most once.
    if (sending || typed.empty() || config.FEEDBACK_URL.empty() || config.FEEDBACK_MAIL.empty())
        return;
    if (!ZorvikPluginConfig::IsPostableUrl(config.FEEDBACK_URL)) {
        engine::Log::Warning("Feedback: FEEDBACK_URL \"" + config.FEEDBACK_URL +
                             "\" is not an https address; nothing is sent");
        return;
    }
    sending = true;
    if (send)
        send->interactable = false;
    StartCoroutine(Post(config.FEEDBACK_URL, Message(typed), config.FEEDBACK_MAIL));
}

// The arguments are taken by value because the routine runs on after Send has returned and its
// locals are gone.
engine::Routine Feedback::Post(std::string url, std::string message, std::string mail)
{
    engine::WebRequestPtr request =
        engine::WebClient::Get().PostForm(std::move(url), {{"message", std::move(message)}, {"mail", std::move(mail)}});
    co_await request;
    // The outcome is not looked at: a failed post closes the form as a sent one does.
    Close();
}

void Feedback::Close() { engine::World::Current().Destroy(object()); }

// ---------------------------------------------------------------- RateUs

RateUs::RateUs()
{
    RegisterMethod("Star", [this](const engine::MessageArg& a) {
        if (const auto* index = std::get_if<int>(&a))
            Star(*index);
    });
    RegisterMethod("Submit", [this] { Submit(); });
    RegisterMethod("Feedback", [this] { Feedback(); });
    RegisterMethod("Later", [this] { Later(); });
    RegisterMethod("Background", [this] { Background(); });
}

void RateUs::SetButtonText(const std::string& titleText, const std::string& tap, const std::string& feedbackLabel,
                           const std::string& submitLabel, std::function<void(bool)> answer)
{
    handler = std::move(answer);
    if (feedback) {
        // Inactive labels are included, so a label hidden at this moment still gets its text and,
        // later, its colour.
        feedbackText = feedback->GetComponentInChildren<engine::Text>(engine::Inactive::Include);
        if (feedbackText)
            feedbackText->text = feedbackLabel;
    }
    if (submit) {
        submitText = submit->GetComponentInChildren<engine::Text>(engine::Inactive::Include);
        if (submitText)
            submitText->text = submitLabel;
    }
    if (title)
        title->text = titleText;
    if (tapText)
        tapText->text = tap;
}

void RateUs::Star(int index)
{
    if (stars.empty() || index < 0 || index >= static_cast<int>(stars.size()))
        return;
    // The first star makes both buttons usable; later stars only change the rating.
    if (!alreadyEnabled) {
        alreadyEnabled = true;
        for (engine::Button* b : {feedback.Get(), submit.Get()})
            if (b)
                b->interactable = true;
        for (engine::Text* label : {feedbackText.Get(), submitText.Get()})
            if (label)
                label->color = enabledColor;
    }
    starsGiven = index + 1;
    // With five stars and index 2, `starsGiven` is 3: images 0 to 2 show the rated sprite, 3 and 4
    // the hollow one. Clicking a lower star later takes the higher ones back.
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (stars[i])
            stars[i]->sprite = static_cast<int>(i) <= index ? ratedStar : hollowStar;
}

void RateUs::Submit()
{
    if (closed)
        return;
    engine::Log::Info("submit called starsGiven = " + std::to_string(starsGiven));
    // Index 3 is the fourth star and the first to count as a good rating. With no star given the
    // count is 0 and the answer is false.
    if (starsGiven < 4)
        Answer(false);
    else
        Rate();
    Close();
}

void RateUs::Rate()
{
    // NOTE: the store page leaves the game, so a child must pass the gate first. The gate outlives
    // this dialog (Submit closes it at once), so its answer keeps a copy of the address only.
    std::string page = ZorvikPluginConfig::Get().APP_STORE_URL;
    PluginManager* root = PluginManager::Instance();
    // Without a root, its UI or an address the gate is left out, yet the answer below is still
    // true.
    if (root && root->ui && !page.empty()) {
        root->ui->showParentalDialog(engine::Random::Range(1, 5), engine::Random::Range(1, 9), [page](bool passed) {
            if (passed)
                engine::UrlOpener::Open(page);
        });
    }
    Answer(true);
}

void RateUs::Feedback()
{
    if (closed)
        return;
    engine::Log::Info("feedback called");
    Answer(false);
    Close();
}

void RateUs::Later()
{
    if (closed)
        return;
    Answer(false);
    Close();
}

// The handler is not called here, unlike in Later, so the caller hears nothing.
void RateUs::Background()
{
    if (closed)
        return;
    engine::Log::Info("background called");
    Close();
}

void RateUs::Answer(bool rated)
{
    // One answer per dialog: two clicks in the frame before the copy goes would answer twice.
    if (!handler)
        return;
    // Moved out and cleared before the call, so a handler that leads back here finds nothing left
    // to call.
    std::function<void(bool)> answerTo = std::move(handler);
    handler = nullptr;
    answerTo(rated);
}

void RateUs::Close()
{
    // The object may still take clicks until it is really gone; the flag makes the button methods
    // that end the dialog return at once.
    closed = true;
    engine::World::Current().Destroy(object());
}

} // namespace ZorvikPlugin::UI::Feedback
