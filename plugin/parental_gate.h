#pragma once

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/text.h"

namespace ZorvikPlugin::UI::Parentalgate {

// The parental gate in front of everything that leaves the game: a sum to type on ten digit buttons
// (each button's object bears its digit as its name). The right digits answer true, leaving answers
// false; a wrong answer turns red, shakes and clears, and the player may try again. The copy
// destroys itself once answered.
class ParentalGate : public engine::Component {
public:
    // Horizontal swing of a wrong answer, in UI units, and how far the swing's angle runs.
    static constexpr float SHAKE_AMPLITUDE = 10;
    static constexpr float SHAKE_STEP = 0.5f;
    static constexpr float SHAKE_END = 12.566371f; // 4 pi: two full swings, 26 frames
    static constexpr float CHECK_SECONDS = 0.5f;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("answerText", &ParentalGate::answerText);
        f.Field("questionText", &ParentalGate::questionText);
        f.Field("answer", &ParentalGate::answer);
        f.Field("question", &ParentalGate::question);
        f.Field("message", &ParentalGate::message);
    }

    ParentalGate();

    // One digit typed. Ignored while an answer is being checked; the check starts once as many
    // digits as the answer has are typed.
    void ButtonPressed(const std::string& digit);
    // The player leaves the gate: false, and the gate is gone.
    void Exit();
    void SetQuestionText(engine::Text* label);
    void SetAnswerText(engine::Text* label);
    void SetMessageText(const std::string& text);
    bool IsChecking() const { return static_cast<bool>(checkRoutine); }

    engine::Ref<engine::Text> answerText;
    engine::Ref<engine::Text> questionText;
    std::string answer;   // decimal digits
    std::string question;
    engine::Ref<engine::Text> message;
    std::string typed;
    std::function<void(bool)> handler;
    engine::RoutineHandle checkRoutine;

private:
    engine::Routine Check();
    engine::Routine Shake();
    void Answer(bool passed);

    bool answered = false;
};

// A digit button of the gate; its `Pressed` (the button's click) types the digit its object is named.
class PGButton : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("parentalGate", &PGButton::parentalGate);
    }

    PGButton();
    void OnFirstFrame() override;
    void Pressed();

    engine::Ref<ParentalGate> parentalGate;
};

// The gate's label of the digits typed so far.
class AnswerText : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>&)
    {
    }
    void OnFirstFrame() override;
};

// The gate's label of the question.
class QuestionText : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>&)
    {
    }
    void OnFirstFrame() override;
};

} // namespace ZorvikPlugin::UI::Parentalgate
