/*
 * Collects typed digits, compares them with the expected string and reports the outcome to a
 * handler once. Presses reach ButtonPressed, which starts Check when enough digits are in; Check
 * either answers true or shakes, clears and lets the player type again. checkRoutine blocks input
 * during a check and answered closes the gate for good, so an Exit during a check wins over a
 * right answer still waiting. The label components attach themselves to the gate above them on
 * their first frame.
 */
#include "plugin/parental_gate.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/color.h"
#include "engine/ui/rect_transform.h"

namespace ZorvikPlugin::UI::Parentalgate {

namespace {

const engine::Color RIGHT{0.16f, 0.66f, 0.27f, 1};
const engine::Color WRONG{0.86f, 0.18f, 0.16f, 1};

} // namespace

ParentalGate::ParentalGate()
{
    RegisterMethod("Exit", [this] { Exit(); });
    // The digit may come as text or as an integer, so 7 is typed as "7"; an argument of another
    // kind is ignored.
    RegisterMethod("ButtonPressed", [this](const engine::MessageArg& a) {
        if (const auto* digit = std::get_if<std::string>(&a))
            ButtonPressed(*digit);
        else if (const auto* n = std::get_if<int>(&a))
            ButtonPressed(std::to_string(*n));
    });
}

void ParentalGate::ButtonPressed(const std::string& digit)
{
    if (checkRoutine || answered)
        return;
    typed += digit;
    if (answerText)
        answerText->text = typed;
    // With the answer "12", "1" waits and "12" starts the check. Check begins with a half-second
    // wait, so the handle is stored here before Check clears it.
    if (typed.size() >= answer.size())
        checkRoutine = StartCoroutine(Check());
}

engine::Routine ParentalGate::Check()
{
    co_await engine::Seconds{CHECK_SECONDS};
    const engine::Color before = answerText ? answerText->color : engine::Color::White();
    if (typed == answer) {
        if (answerText)
            answerText->color = RIGHT;
        co_await engine::Seconds{CHECK_SECONDS};
        checkRoutine = {};
        Answer(true);
        co_return;
    }
    if (answerText)
        answerText->color = WRONG;
    engine::Routine shake = Shake();
    co_await shake;
    if (answerText) {
        answerText->color = before;
        answerText->text.clear();
    }
    typed.clear();
    checkRoutine = {};
}

engine::Routine ParentalGate::Shake()
{
    engine::RectTransform* rect = answerText ? answerText->rectTransform() : nullptr;
    if (!rect)
        co_return;
    const engine::Vector2 start = rect->anchoredPosition();
    // At t = 0.5 the offset is about +4.8 units; at the last step, t = 12.5, it is about -0.7,
    // which is why start is restored after the loop.
    for (float t = 0; t <= SHAKE_END; t += SHAKE_STEP) {
        // NOTE: the label may go with its dialog between frames.
        if (!answerText)
            co_return;
        rect->SetAnchoredPosition({start.x + std::sin(t) * SHAKE_AMPLITUDE, start.y});
        co_await engine::NextFrame{};
    }
    if (answerText)
        rect->SetAnchoredPosition(start);
    co_await engine::Seconds{CHECK_SECONDS};
}

void ParentalGate::Exit() { Answer(false); }

void ParentalGate::Answer(bool passed)
{
    if (answered)
        return;
    answered = true;
    // The handler may open the next dialog; this one is gone at the end of the frame either way.
    engine::World::Current().Destroy(object());
    if (handler) {
        // Moved out and cleared before the call, since a moved-from std::function has unspecified
        // content and the handler may reach this gate again.
        std::function<void(bool)> answerTo = std::move(handler);
        handler = nullptr;
        answerTo(passed);
    }
}

void ParentalGate::SetQuestionText(engine::Text* label)
{
    // The question is written as the label attaches; a later change to question does not reach the
    // label by itself.
    questionText = label;
    if (label)
        label->text = question;
}

void ParentalGate::SetAnswerText(engine::Text* label)
{
    answerText = label;
    if (label)
        label->text = typed;
}

void ParentalGate::SetMessageText(const std::string& text)
{
    if (message)
        message->text = text;
}

PGButton::PGButton() { RegisterMethod("Pressed", [this] { Pressed(); }); }

void PGButton::OnFirstFrame() { parentalGate = GetComponentInParent<ParentalGate>(); }

void PGButton::Pressed()
{
    if (parentalGate)
        parentalGate->ButtonPressed(object()->name());
}

void AnswerText::OnFirstFrame()
{
    if (auto* gate = GetComponentInParent<ParentalGate>())
        gate->SetAnswerText(GetComponent<engine::Text>());
}

void QuestionText::OnFirstFrame()
{
    if (auto* gate = GetComponentInParent<ParentalGate>())
        gate->SetQuestionText(GetComponent<engine::Text>());
}

} // namespace ZorvikPlugin::UI::Parentalgate
