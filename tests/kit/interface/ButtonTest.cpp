/*
 * Plays synthetic clicks, drags and keys against buttons, check boxes and radio buttons on a test
 * desktop, then checks the messages they send and the values they show. The fixture aims the
 * controls at a recording looper, so a test adds controls, shows the window, plays input and reads
 * the results. Input is handled on the window's thread and messages arrive on the recorder's, so
 * each test waits for the desktop to fall idle before it compares anything.
 */
#include <gtest/gtest.h>

#include "InterfaceTestSupport.h"
#include "kit/interface/Button.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/RadioButton.h"

namespace {

constexpr uint32 kPressed = FourCC("prss");

class ControlTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fRecorder = test::make_recorder();
		fWindow.reset(new BWindow(BRect(100, 100, 399, 249), "Controls", B_TITLED_WINDOW, 0));
	}

	// Returns the concrete type, so a test can go on to call things like MakeDefault on the
	// result. The tests call it before Show, while the window's thread is not yet running.
	template <class Control>
	Control* Add(Control* control)
	{
		control->SetTarget(fRecorder.get());
		fWindow->AddChild(control);
		return control;
	}

	void Show()
	{
		fWindow->Show();
		// A fatal assertion in a helper leaves only the helper: if this wait fails, the test is
		// marked failed but its body still goes on.
		ASSERT_TRUE(fDesktop.WaitIdle());
	}

	// Members are destroyed in reverse order: the window quits first, then the recorder its
	// controls point at, and the desktop goes last. Keep this order when adding members.
	kit::testing::Desktop fDesktop;
	test::RecorderPtr fRecorder;
	test::WindowPtr fWindow;
};

TEST_F(ControlTest, ButtonSendsItsMessageOncePerClickNamingItselfAsSource)
{
	auto* button = Add(new BButton(BRect(10, 10, 89, 33), "ok", "OK", new BMessage(kPressed)));
	Show();
	// Both clicks are queued with no wait between them, and must still give two separate messages.
	fDesktop.Click(button);
	fDesktop.Click(button);
	ASSERT_TRUE(fDesktop.WaitIdle());

	std::vector<BMessage> received = fRecorder->Messages();
	ASSERT_EQ(received.size(), 2u);
	for (const BMessage& message : received) {
		EXPECT_EQ(message.what, kPressed);
		// The cast takes the address of the button's BControl part, which is the address the
		// message is expected to carry.
		EXPECT_EQ(message.GetPointer("source"), static_cast<BControl*>(button));
		int64 when = 0;
		EXPECT_EQ(message.FindInt64("when", &when), B_OK);
		EXPECT_GT(when, 0);
	}
	EXPECT_EQ(fDesktop.Inspect(button).value, 0);
}

TEST_F(ControlTest, ButtonHoldsValueOneWhilePressedAndSendsNothingWhenReleasedOutside)
{
	auto* button = Add(new BButton(BRect(10, 10, 89, 33), "ok", "OK", new BMessage(kPressed)));
	Show();
	fDesktop.MouseDown(button, BPoint(5, 5));
	ASSERT_TRUE(fDesktop.WaitIdle());
	EXPECT_EQ(fDesktop.Inspect(button).value, 1);

	// The button is only 79 by 23, so this point is well outside it. The value must drop to 0
	// during the drag, before the release.
	fDesktop.MouseMove(button, BPoint(200, 90), B_PRIMARY_MOUSE_BUTTON);
	ASSERT_TRUE(fDesktop.WaitIdle());
	EXPECT_EQ(fDesktop.Inspect(button).value, 0);

	fDesktop.MouseUp(button, BPoint(200, 90));
	ASSERT_TRUE(fDesktop.WaitIdle());
	EXPECT_TRUE(fRecorder->Messages().empty());
	EXPECT_EQ(fDesktop.Inspect(button).value, 0);
}

TEST_F(ControlTest, DisabledButtonSendsNothing)
{
	auto* button = Add(new BButton(BRect(10, 10, 89, 33), "ok", "OK", new BMessage(kPressed)));
	button->SetEnabled(false);
	Show();
	fDesktop.Click(button);
	ASSERT_TRUE(fDesktop.WaitIdle());
	EXPECT_TRUE(fRecorder->Messages().empty());
	EXPECT_FALSE(fDesktop.Inspect(button).enabled);
}

TEST_F(ControlTest, EnterPressesTheDefaultButtonOnly)
{
	auto* no = Add(new BButton(BRect(10, 10, 89, 33), "no", "No", new BMessage(FourCC("nooo"))));
	auto* yes = Add(new BButton(BRect(100, 10, 179, 33), "yes", "Yes", new BMessage(kPressed)));
	yes->MakeDefault(true);
	Show();
	EXPECT_TRUE(yes->IsDefault());
	EXPECT_FALSE(no->IsDefault());
	// The key goes to the window, not to a button. The two buttons carry different commands, so a
	// press of the wrong one would show in the message.
	fDesktop.TypeKey(fWindow.get(), B_ENTER);
	ASSERT_TRUE(fDesktop.WaitIdle());

	std::vector<BMessage> received = fRecorder->Messages();
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(received[0].what, kPressed);
	EXPECT_EQ(received[0].GetPointer("source"), static_cast<BControl*>(yes));
}

TEST_F(ControlTest, DefaultButtonDrawsAsDefault)
{
	auto* yes = Add(new BButton(BRect(100, 10, 179, 33), "yes", "Yes", new BMessage(kPressed)));
	yes->MakeDefault(true);
	Show();
	kit::DisplayList list = fDesktop.DisplayListOf(yes);
	ASSERT_EQ(list.ops.size(), 1u);
	EXPECT_EQ(list.ops[0].kind, kit::DrawOpKind::NativeControl);
	EXPECT_EQ(list.ops[0].control.kind, kit::ControlKind::Button);
	EXPECT_EQ(list.ops[0].control.label, "Yes");
	// Tests a single bit, so other state flags may be set as well.
	EXPECT_TRUE(list.ops[0].control.state & kit::kControlDefault);
}

TEST_F(ControlTest, CheckBoxValueFollowsClicks)
{
	auto* box = Add(new BCheckBox(BRect(10, 10, 150, 25), "all", "Apply to all", new BMessage(kPressed)));
	Show();
	const int32 expected[] = {1, 0, 1};
	for (int32 value : expected) {
		fDesktop.Click(box);
		ASSERT_TRUE(fDesktop.WaitIdle());
		EXPECT_EQ(fDesktop.Inspect(box).value, value);
	}
	std::vector<BMessage> received = fRecorder->Messages();
	ASSERT_EQ(received.size(), 3u);
	EXPECT_EQ(received[2].GetPointer("source"), static_cast<BControl*>(box));
}

TEST_F(ControlTest, RadioButtonsAmongSiblingsAreExclusive)
{
	BRadioButton* radios[3];
	for (int i = 0; i < 3; i++)
		radios[i] = Add(new BRadioButton(BRect(10, 10 + 20 * i, 150, 25 + 20 * i), "radio",
			"Choice", new BMessage(kPressed)));
	// Set from code, this sends nothing: the count of 3 at the end leaves no room for a fourth
	// message.
	radios[0]->SetValue(B_CONTROL_ON);
	Show();

	// Starting with radio 0 on, the clicks turn on 2, then 1, then repeat 1, then turn on 0: four
	// clicks but three changes.
	const int clicks[] = {2, 1, 1, 0};
	for (int clicked : clicks) {
		fDesktop.Click(radios[clicked]);
		ASSERT_TRUE(fDesktop.WaitIdle());
		for (int i = 0; i < 3; i++)
			EXPECT_EQ(fDesktop.Inspect(radios[i]).value, i == clicked ? 1 : 0) << "after clicking " << clicked;
	}
	// A click on the button already on changes nothing and sends nothing.
	EXPECT_EQ(fRecorder->Messages().size(), 3u);
}

TEST_F(ControlTest, RadioButtonsInDifferentParentsAreIndependent)
{
	auto* left = new BView(BRect(0, 0, 149, 99), "left", B_FOLLOW_NONE, 0);
	auto* right = new BView(BRect(150, 0, 299, 99), "right", B_FOLLOW_NONE, 0);
	// These two skip Add, so their messages are not aimed at the recorder; only their values are
	// checked. Had the window counted as one group, the click on the second would have turned the
	// first off.
	auto* a = new BRadioButton(BRect(5, 5, 100, 20), "a", "A", new BMessage(kPressed));
	auto* b = new BRadioButton(BRect(5, 5, 100, 20), "b", "B", new BMessage(kPressed));
	left->AddChild(a);
	right->AddChild(b);
	fWindow->AddChild(left);
	fWindow->AddChild(right);
	Show();
	fDesktop.Click(a);
	fDesktop.Click(b);
	ASSERT_TRUE(fDesktop.WaitIdle());
	EXPECT_EQ(fDesktop.Inspect(a).value, 1);
	EXPECT_EQ(fDesktop.Inspect(b).value, 1);
}

}
