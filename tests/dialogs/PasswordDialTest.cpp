// The password window, driven headless as a user would: the caller blocks in Go on a thread
// of its own while the test types and clicks.

#include <gtest/gtest.h>
#include <string>

#include "dialogs/PasswordDial.h"
#include "kit/app/Application.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/kernel/OS.h"
#include "kit/testing/Desktop.h"

namespace {

using kit::testing::Desktop;

// Asks for a password on a thread of its own and checks both what the window shows and what the
// caller receives. The record holds the question going in and the password and verdict coming out;
// Ask starts the thread and returns the window, and Answered waits for the thread to end before
// reading the result. The password buffer is filled through a pointer, so the record must outlive
// the thread.
struct Asking {
	PasswordQuestion question;
	SecretBuffer password;
	bool given = false;
	thread_id caller = -1;
};

status_t AskEntry(void* data)
{
	Asking* asking = static_cast<Asking*>(data);
	// Go tells whether a password was given; the password itself goes into the buffer handed to
	// the constructor.
	asking->given = (new PasswordDial(asking->question, &asking->password))->Go();
	return B_OK;
}

class PasswordDialTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		if (be_app == nullptr)
			new BApplication("application/x-vnd.veskware-veskZip");
	}

	BWindow* Ask(Asking* asking)
	{
		asking->caller = spawn_thread(AskEntry, "asking", B_NORMAL_PRIORITY, asking);
		resume_thread(asking->caller);
		return desktop.WaitForWindow("Password");
	}

	bool Answered(Asking* asking)
	{
		// Bounded, so a window that does not close fails the test instead of hanging it. The flag
		// is read only after this wait.
		EXPECT_EQ(wait_for_thread_etc(asking->caller, B_RELATIVE_TIMEOUT, Desktop::kTimeout,
			nullptr), B_OK);
		return asking->given;
	}

	std::string FieldText(BWindow* window, const char* name)
	{
		auto* field = static_cast<BTextControl*>(desktop.FindView(window, name));
		window->Lock();
		// Copied while the lock is held, because the field's own text can change once it is
		// released.
		std::string text = field->Text();
		window->Unlock();
		return text;
	}

	Desktop desktop;
};

std::string Text(const SecretBuffer& secret)
{
	// Data may be null, and a std::string cannot be built from a null pointer.
	return secret.Data() ? std::string(secret.Data(), secret.Size()) : "";
}

}

TEST_F(PasswordDialTest, NamesTheEntryAndTheArchiveAndSaysTheVerdict)
{
	PasswordQuestion question{PasswordQuestion::kReading, "a b.zip", "dir/x [1].txt", ""};
	// The literals are split after each opening quote because a hex escape takes in all hex digits
	// that follow: the "d" of dir and the "a" of the archive name would be swallowed.
	EXPECT_EQ(PasswordDial::Text(question), "\xe2\x80\x9c" "dir/x [1].txt\xe2\x80\x9d in "
		"\xe2\x80\x9c" "a b.zip\xe2\x80\x9d is encrypted. Type its password:");
	question.verdict = "password incorrect";
	// With a start position of 0, rfind can only match at the beginning, so this checks a prefix.
	EXPECT_EQ(PasswordDial::Text(question).rfind("unzip says: password incorrect.\n", 0), 0u);
}

TEST_F(PasswordDialTest, ALongVerdictShowsWholeAboveTheField)
{
	Asking asking;
	asking.question = {PasswordQuestion::kReading, "veskzip-sample.zip",
		"veskzip-1.0/docs/Changes.md", "bad CRC 5480f9d8 (should be 232f4a38) (may instead be "
		"incorrect password)"};
	BWindow* window = Ask(&asking);
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(desktop.WaitIdle());
	auto* text = static_cast<BTextView*>(desktop.FindView(window, "_text_"));
	BView* field = desktop.FindView(window, "_password_");
	BView* ok = desktop.FindView(window, "_ok_");
	window->Lock();
	EXPECT_GT(text->CountLines(), 3);
	// Bounds are inclusive, so the height in pixels is one more than Height() says. All lines must
	// fit in it, or the verdict would be cut off.
	EXPECT_GE(text->Bounds().Height() + 1, float(text->CountLines()) * text->LineHeight());
	// The three comparisons fix the order from top to bottom: text, field, button, window edge.
	EXPECT_LE(text->Frame().bottom, field->Frame().top);
	EXPECT_LE(ok->Frame().bottom, window->Bounds().bottom);
	EXPECT_LT(field->Frame().bottom, ok->Frame().top);
	window->Unlock();
	desktop.TypeKey(window, B_ESCAPE);
	EXPECT_FALSE(Answered(&asking));
}

TEST_F(PasswordDialTest, EnterGivesWhatWasTypedWhichTheFieldShowsAsBullets)
{
	Asking asking;
	asking.question = {PasswordQuestion::kReading, "a.zip", "x.txt", ""};
	BWindow* window = Ask(&asking);
	ASSERT_NE(window, nullptr);
	desktop.Type(window, "s3crex");
	// Takes back the "x", so the text becomes "s3cret" and one accented letter.
	desktop.TypeKey(window, B_BACKSPACE);
	desktop.Type(window, "t\xc3\xa9");
	ASSERT_TRUE(desktop.WaitIdle());
	// Seven bullets for seven characters, although the last one takes two bytes in UTF-8.
	EXPECT_EQ(FieldText(window, "_password_"), std::string("\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2"));
	// "Show password" shows it as it is, and hides it again.
	desktop.Click(desktop.FindView(window, "_show_"));
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(FieldText(window, "_password_"), "s3cret\xc3\xa9");
	desktop.Click(desktop.FindView(window, "_show_"));
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(FieldText(window, "_password_").find("s3"), std::string::npos);
	desktop.TypeKey(window, B_ENTER);
	EXPECT_TRUE(Answered(&asking));
	// The caller gets the typed characters, not the bullets, although the field is masked again
	// when Enter is pressed.
	EXPECT_EQ(Text(asking.password), "s3cret\xc3\xa9");
}

TEST_F(PasswordDialTest, EscapeCancelsAndNothingIsGiven)
{
	Asking asking;
	asking.question = {PasswordQuestion::kReading, "a.zip", "x.txt", ""};
	BWindow* window = Ask(&asking);
	ASSERT_NE(window, nullptr);
	desktop.Type(window, "abc");
	desktop.TypeKey(window, B_ESCAPE);
	EXPECT_FALSE(Answered(&asking));
	// What was typed before Escape must not reach the caller's buffer.
	EXPECT_TRUE(asking.password.IsEmpty());
}

TEST_F(PasswordDialTest, EncryptingAsksTwiceAndTakesOnlyAMatchingPair)
{
	Asking asking;
	asking.question = {PasswordQuestion::kEncrypting, "new.zip", "", ""};
	BWindow* window = Ask(&asking);
	ASSERT_NE(window, nullptr);
	ASSERT_NE(desktop.FindView(window, "_weak_"), nullptr);
	desktop.Type(window, "one");
	// Moves on to the second field, so the two entries differ.
	desktop.TypeKey(window, B_TAB);
	desktop.Type(window, "two");
	desktop.Click(desktop.FindView(window, "_ok_"));
	ASSERT_TRUE(desktop.WaitIdle());
	auto* mismatch = static_cast<BStringView*>(desktop.FindView(window, "_mismatch_"));
	window->Lock();
	// A mismatch leaves the window open with this message, so the same window can be corrected.
	EXPECT_STREQ(mismatch->Text(), "The two passwords differ.");
	window->Unlock();
	// Three backspaces remove "two" from the second field, which relies on the typing still going
	// there after the click on the button.
	for (int i = 0; i < 3; i++)
		desktop.TypeKey(window, B_BACKSPACE);
	desktop.Type(window, "one");
	desktop.Click(desktop.FindView(window, "_ok_"));
	EXPECT_TRUE(Answered(&asking));
	EXPECT_EQ(Text(asking.password), "one");
}
