#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace ZorvikPlugin::UI::Feedback {

// The feedback form: what the player typed is posted with a description of the device to the
// maker's feedback page, and the form closes when the request has finished, whatever its outcome.
class Feedback : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("feedback", &Feedback::feedback);
        f.Field("send", &Feedback::send);
    }

    Feedback();

    // Nothing while the text, the page or the address is empty, or while the page is no https one
    // (plain http only to this machine, for tests).
    void Send();
    void Close();

    // The posted "message": the typed text and the device description.
    static std::string Message(const std::string& typed);

    engine::Ref<engine::InputField> feedback;
    engine::Ref<engine::Button> send;

private:
    engine::Routine Post(std::string url, std::string message, std::string mail);
    bool sending = false;
};

// The five-star rating dialog that the rate-us timer offers: four or five stars go to the store
// page (behind the parental gate), fewer answer false. The copy destroys itself once answered.
class RateUs : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("stars", &RateUs::stars);
        f.Field("hollowStar", &RateUs::hollowStar);
        f.Field("ratedStar", &RateUs::ratedStar);
        f.Field("feedback", &RateUs::feedback);
        f.Field("submit", &RateUs::submit);
        f.Field("title", &RateUs::title);
        f.Field("tapText", &RateUs::tapText);
        f.Field("enabledColor", &RateUs::enabledColor);
    }

    RateUs();

    void SetButtonText(const std::string& titleText, const std::string& tap, const std::string& feedbackLabel,
                       const std::string& submitLabel, std::function<void(bool)> answer);
    // One star button each; an index with no star is ignored.
    void Star(int index);
    void Submit();
    // The store page opens only once the parental gate passes; the handler hears true either way.
    void Rate();
    void Feedback();
    void Later();
    // The area around the panel: the dialog goes without an answer.
    void Background();

    std::vector<engine::Ref<engine::Image>> stars;
    std::shared_ptr<engine::Sprite> hollowStar;
    std::shared_ptr<engine::Sprite> ratedStar;
    engine::Ref<engine::Button> feedback;
    engine::Ref<engine::Button> submit;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> tapText;
    engine::Color enabledColor{29 / 255.f, 132 / 255.f, 83 / 255.f, 1};
    bool alreadyEnabled = false;
    int starsGiven = 0;
    engine::Ref<engine::Text> feedbackText;
    engine::Ref<engine::Text> submitText;
    std::function<void(bool)> handler;

private:
    void Answer(bool rated);
    void Close();
    bool closed = false;
};

} // namespace ZorvikPlugin::UI::Feedback
