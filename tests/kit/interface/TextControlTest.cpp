/*
 * Checks how a BTextControl edits, reports and moves focus when keys and clicks arrive through a
 * test Desktop. The fixture points the field's two messages, one for edits and one for invocation,
 * at a Recorder, and the tests count what arrived there. Input is handled on another thread, so
 * WaitIdle() has to come between typing and counting, and direct calls on the shown views are made
 * under the window's lock.
 */
#include "kit/interface/TextControl.h"

#include <gtest/gtest.h>

#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "kit/testing/Desktop.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

using kit::testing::Desktop;

const uint32 kEntered = FourCC("TXen");
const uint32 kEdited = FourCC("TXmd");

class TextControlTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		recorder = new test::Recorder;
		window = new BWindow(BRect(100, 100, 400, 200), "Texts", B_TITLED_WINDOW, 0);
		field = new BTextControl(BRect(10, 10, 280, 30), "name", "Name:", "photos",
			new BMessage(kEntered));
		field->SetModificationMessage(new BMessage(kEdited));
		field->SetTarget(recorder);
		window->AddChild(field);
		window->Show();
		ASSERT_NE(desktop.WaitForWindow("Texts"), nullptr);
	}

	void TearDown() override
	{
		// The window goes first, since its field still has the recorder as target.
		window->Lock();
		window->Quit();
		test::Recorder::Dispose(recorder);
	}

	// Copies the text while the lock is held, so the result no longer depends on the field's own
	// buffer.
	std::string Text()
	{
		window->Lock();
		std::string text = field->Text();
		window->Unlock();
		return text;
	}

	Desktop desktop;
	test::Recorder* recorder = nullptr;
	BWindow* window = nullptr;
	BTextControl* field = nullptr;
};

}

TEST_F(TextControlTest, TypingEditsTheTextAndEnterInvokesOnce)
{
	desktop.Click(field->TextView());
	ASSERT_TRUE(desktop.WaitIdle());
	window->Lock();
	// Puts the caret after the six characters of "photos", wherever the click left it; otherwise
	// ".zip" could land in the middle.
	field->TextView()->Select(6, 6);
	window->Unlock();
	desktop.Type(window, ".zip");
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(Text(), "photos.zip");
	// One edit message per typed character: ".zip" makes four.
	EXPECT_EQ(recorder->Count(kEdited), 4);
	EXPECT_EQ(recorder->Count(kEntered), 0);

	desktop.TypeKey(window, B_ENTER);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(Text(), "photos.zip");
	ASSERT_EQ(recorder->Count(kEntered), 1);
	for (const BMessage& message : recorder->Messages())
		EXPECT_EQ(message.GetPointer("source"), field);
}

TEST_F(TextControlTest, TextThatIsNotEditableIgnoresTyping)
{
	window->Lock();
	field->TextView()->MakeEditable(false);
	// Both switches are turned off before the click, so the click itself is also tried on a text
	// that takes neither typing nor selection.
	field->TextView()->MakeSelectable(false);
	window->Unlock();
	desktop.Click(field->TextView());
	desktop.Type(window, "xyz");
	desktop.TypeKey(window, B_BACKSPACE);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(Text(), "photos");
	EXPECT_TRUE(recorder->Messages().empty());
}

TEST_F(TextControlTest, DisabledFieldIgnoresTyping)
{
	// The field is clicked while still enabled, so the keys go to a field that was disabled after
	// the click, the harder case.
	desktop.Click(field->TextView());
	ASSERT_TRUE(desktop.WaitIdle());
	window->Lock();
	field->SetEnabled(false);
	window->Unlock();
	desktop.Type(window, "abc");
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(Text(), "photos");
	EXPECT_TRUE(recorder->Messages().empty());
}

TEST_F(TextControlTest, LabelSitsLeftOfTheDivider)
{
	window->Lock();
	float divider = field->Divider();
	BRect text = field->TextView()->Frame();
	float labelWidth = field->StringWidth("Name:");
	window->Unlock();
	EXPECT_GE(divider, labelWidth);
	EXPECT_GT(text.left, divider);
	ASSERT_TRUE(desktop.WaitIdle());
	kit::DisplayList list = desktop.DisplayListOf(field);
	bool label = false;
	for (const kit::DrawOp& op : list.ops)
		label |= op.kind == kit::DrawOpKind::DrawString && op.text == "Name:";
	EXPECT_TRUE(label);
}

TEST(BTextControl, WithoutLabelTheFieldTakesTheWholeFrame)
{
	// A null label, unlike "Name:" in the fixture, must leave no room for a divider. This control
	// is in no window, so no lock is needed.
	BTextControl field(BRect(47, 45, 165, 62), "_deca_", nullptr, "/boot/home/", nullptr);
	EXPECT_EQ(field.Divider(), 0);
	EXPECT_STREQ(field.Text(), "/boot/home/");
	field.SetText("/home/user");
	EXPECT_STREQ(field.Text(), "/home/user");
	EXPECT_LT(field.TextView()->Frame().left, 4);
}

TEST_F(TextControlTest, LeavingTheFieldAfterAChangeInvokesOnce)
{
	BView* other = new BView(BRect(10, 50, 100, 70), "other", B_FOLLOW_NONE, B_NAVIGABLE);
	window->Lock();
	window->AddChild(other);
	field->MakeFocus(true);
	window->Unlock();

	// Leaving without a change sends nothing.
	window->Lock();
	other->MakeFocus(true);
	field->MakeFocus(true);
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(recorder->Count(kEntered), 0);

	desktop.Type(window, "!");
	ASSERT_TRUE(desktop.WaitIdle());
	window->Lock();
	// Enter was not pressed, so the single kEntered message can only come from the focus leaving
	// after the "!" was typed.
	other->MakeFocus(true);
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(recorder->Count(kEntered), 1);
	EXPECT_FALSE(desktop.Inspect(field->TextView()).focused);
}

TEST_F(TextControlTest, TabStopsOnceAtTheTextAndSkipsAFieldThatTakesNoTyping)
{
	BTextControl* fixed = nullptr;
	BTextControl* second = nullptr;
	window->Lock();
	fixed = new BTextControl(BRect(10, 40, 280, 60), "_deca_", nullptr, "/home/", nullptr);
	// Sits between the other two in the order they were added, so a Tab that failed to skip it
	// would stop here.
	fixed->TextView()->MakeEditable(false);
	second = new BTextControl(BRect(10, 70, 280, 90), "second", "Other:", "", nullptr);
	window->AddChild(fixed);
	window->AddChild(second);
	field->MakeFocus(true);
	window->Unlock();

	struct Step {
		uint32 modifiers;
		BTextControl* focused;
	} steps[] = {{0, second}, {B_SHIFT_KEY, field}, {B_SHIFT_KEY, second}};
	for (const Step& step : steps) {
		desktop.TypeKey(window, B_TAB, step.modifiers);
		ASSERT_TRUE(desktop.WaitIdle());
		window->Lock();
		BView* focus = window->CurrentFocus();
		window->Unlock();
		// The focus is held by the inner text view, not by the control, which is why one Tab per
		// field is enough.
		EXPECT_EQ(focus, step.focused->TextView());
	}
}
