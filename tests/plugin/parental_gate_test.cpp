// The parental gate: a sum typed on digit buttons, checked once as many digits as the answer has are
// in; right answers true, wrong shakes red and clears, leaving answers false.
#include "plugin_fixture.h"

#include <cmath>

#include "engine/ui/rect_transform.h"
#include "plugin/parental_gate.h"

namespace plugintest {
namespace {

using ZorvikPlugin::UI::Parentalgate::ParentalGate;
using ZorvikPlugin::UI::Parentalgate::PGButton;

// A test calls Open first, types through Press and reads the outcome from answers, where one entry
// stands for one call of the gate's callback. An empty list therefore means the gate has not
// answered yet, which is different from having answered false.
class ParentalGateTest : public PluginTest {
protected:
    // A gate asking for 5 + 7: its answer is "12".
    ParentalGate* Open()
    {
        OpenRoot();
        ParentalGate* gate = Ui().showParentalDialog(5, 7, [this](bool passed) { answers.push_back(passed); });
        EXPECT_NE(gate, nullptr);
        Frames(1); // the labels and buttons find their gate on their first frame
        handle = gate;
        return gate;
    }
    // The digit button's click, as the scene wires it.
    void Press(const std::string& digit)
    {
        // Buttons are matched by the name of their object, and the search stops at the first
        // match. It goes through handle, so Open must have run and the gate must still be there.
        for (PGButton* b : handle->GetComponentsInChildren<PGButton>())
            if (b->object()->name() == digit) {
                b->CallMethod("Pressed");
                return;
            }
        ADD_FAILURE() << "no digit button " << digit;
    }

    // Unlike the raw pointer that Open returns, this reference turns false once the gate is
    // destroyed, so the tests can ask it whether the gate has gone.
    engine::Ref<ParentalGate> handle;
    std::vector<bool> answers;
};

TEST_F(ParentalGateTest, TheCopyAsksForTheSumOfItsOperandsWithTenDigitButtons)
{
    ParentalGate* gate = Open();
    EXPECT_EQ(gate->answer, "12");
    EXPECT_EQ(gate->object()->name(), "ParentalGate(Clone)");
    EXPECT_TRUE(gate->object()->activeInHierarchy());
    ASSERT_TRUE(gate->questionText);
    EXPECT_EQ(gate->questionText->text, gate->question);
    EXPECT_NE(gate->question.find('5'), std::string::npos);
    EXPECT_NE(gate->question.find('7'), std::string::npos);
    std::vector<std::string> digits;
    for (PGButton* b : gate->GetComponentsInChildren<PGButton>()) {
        digits.push_back(b->object()->name());
        EXPECT_EQ(b->parentalGate.Get(), gate);
    }
    // Sorted so that the check does not depend on the order of the buttons below the gate.
    std::sort(digits.begin(), digits.end());
    EXPECT_EQ(digits, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_FALSE(Root()->Resources->ParentalGate->object()->activeSelf()) << "the template stays as it was";
}

TEST_F(ParentalGateTest, TheRightDigitsTurnGreenAndAnswerTrueOneSecondLater)
{
    ParentalGate* gate = Open();
    Press("1");
    EXPECT_EQ(gate->answerText->text, "1");
    EXPECT_FALSE(gate->IsChecking()) << "one digit of two starts no check";
    Press("2");
    EXPECT_EQ(gate->answerText->text, "12");
    EXPECT_TRUE(gate->IsChecking());
    const engine::Color before = gate->answerText->color;

    // At 0.05 s a frame this is 10 frames. The colour has changed by then, but the callback waits
    // for the 10 frames of the second half.
    Seconds(0.5f);
    EXPECT_NE(gate->answerText->color, before) << "green after half a second";
    EXPECT_GT(gate->answerText->color.g, gate->answerText->color.r);
    EXPECT_TRUE(answers.empty());
    Seconds(0.5f);
    EXPECT_EQ(answers, std::vector<bool>{true});
    Frames(1);
    EXPECT_FALSE(handle) << "destroyed once answered";
}

TEST_F(ParentalGateTest, AWrongPairShakesRedClearsAndIsTakenAgainAfter)
{
    ParentalGate* gate = Open();
    engine::RectTransform* label = gate->answerText->rectTransform();
    // Position and colour are taken before typing, as the reference for the swing and for the
    // reset after it.
    const float x0 = label->anchoredPosition().x;
    const engine::Color before = gate->answerText->color;
    Press("1");
    Press("3");
    Seconds(0.5f);
    // Red from the frame the check fails, then 26 frames at x0 + sin(t) * 10, t = 0, 0.5, ... 12.5.
    EXPECT_GT(gate->answerText->color.r, gate->answerText->color.g);
    std::vector<float> swing;
    for (int frame = 0; frame < 26; ++frame) {
        // Read before the frame is stepped, so the first sample belongs to the frame in which the
        // check failed and has offset 0.
        swing.push_back(label->anchoredPosition().x - x0);
        Press("4"); // ignored while the check runs
        Frames(1);
    }
    for (int k = 0; k < 26; ++k) {
        SCOPED_TRACE(k);
        // For k = 1 the offset is sin(0.5) * 10, about 4.79, and for k = 3 it is sin(1.5) * 10,
        // about 9.97. The tolerance absorbs float rounding.
        EXPECT_NEAR(swing[static_cast<size_t>(k)], std::sin(0.5f * static_cast<float>(k)) * 10, 1e-3f);
    }
    EXPECT_FLOAT_EQ(label->anchoredPosition().x, x0) << "back in place after the swing";
    EXPECT_EQ(gate->typed, "13") << "presses during the check are ignored";
    // The end of the swing does not end the check: input stays closed until the pause that follows
    // is over.
    EXPECT_TRUE(gate->IsChecking());

    Seconds(0.5f);
    EXPECT_FALSE(gate->IsChecking());
    EXPECT_EQ(gate->typed, "");
    EXPECT_EQ(gate->answerText->text, "");
    EXPECT_EQ(gate->answerText->color, before);
    EXPECT_TRUE(answers.empty()) << "a wrong answer is no answer";

    Press("1");
    Press("2");
    Seconds(1);
    EXPECT_EQ(answers, std::vector<bool>{true}) << "typed again, taken again";
}

TEST_F(ParentalGateTest, ExitAnswersFalseAndGoes)
{
    Open();
    Press("1");
    handle->CallMethod("Exit");
    EXPECT_EQ(answers, std::vector<bool>{false});
    // Exit answers within the call itself, but the object goes with the next frame.
    Frames(1);
    EXPECT_FALSE(handle);
}

} // namespace
} // namespace plugintest
