// Encrypting through the whole program: the create and add panels' "Encrypt with password"
// box, the password asked twice in its window, zip encrypting, unzip reading it back.

#include <filesystem>

#include "app/ZipWindow.h"
#include "archive/ZipMiArch.h"
#include "dialogs/TestResultWindow.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

class EncryptedArchives : public AppTest {
protected:
	// Sets the panel's "Encrypt with password" box as a user would.
	void SetEncryptBox(BWindow* panel)
	{
		auto* box = dynamic_cast<BCheckBox*>(desktop.FindView(panel, "_encrypt_"));
		ASSERT_NE(box, nullptr);
		desktop.Click(box);
		desktop.WaitIdle();
		EXPECT_TRUE(Checked(panel));
	}

	bool Checked(BWindow* panel)
	{
		auto* box = dynamic_cast<BCheckBox*>(desktop.FindView(panel, "_encrypt_"));
		if (box == nullptr)
			return false;
		panel->Lock();
		bool on = box->Value() == B_CONTROL_ON;
		panel->Unlock();
		return on;
	}

	// Answers the password window that asks for a password to encrypt with: typed in both
	// fields, OK. Returns what the window said.
	std::string GivePasswordTwice(const char* password)
	{
		BWindow* window = desktop.WaitForWindow("Password");
		EXPECT_NE(window, nullptr);
		if (window == nullptr)
			return "";
		desktop.WaitIdle();
		EXPECT_NE(desktop.FindView(window, "_verify_"), nullptr);
		EXPECT_EQ(desktop.Inspect(desktop.FindView(window, "_weak_")).label,
			"zip's encryption is the traditional one: it is weak.");
		std::string said = QuestionText(window);
		desktop.Type(window, password);
		desktop.TypeKey(window, B_TAB);
		desktop.Type(window, password);
		desktop.TypeKey(window, B_ENTER);
		EXPECT_TRUE(desktop.WaitForWindowGone("Password"));
		return said;
	}

	std::string QuestionText(BWindow* window)
	{
		auto* text = dynamic_cast<BTextView*>(desktop.FindView(window, "_text_"));
		if (text == nullptr)
			return "";
		window->Lock();
		std::string said = text->Text();
		window->Unlock();
		return said;
	}

	// What unzip reads of the entry with that password, or "" when it reads nothing.
	static std::string ReadBack(const std::string& archive, const std::string& entry,
		const std::string& password)
	{
		std::string out;
		if (RunProgram({"unzip", "-p", "-P", password, archive, entry}, "/", &out) != 0)
			return "";
		return out;
	}
};

}

TEST_F(EncryptedArchives, TheCreatePanelsBoxEncryptsWhatTheAddThatFollowsAdds)
{
	Home().File("secret.txt", "classified\n");
	Start();
	PressButton("Create");
	BWindow* panel = desktop.WaitForWindow("Create Zip File");
	ASSERT_NE(panel, nullptr);
	desktop.WaitIdle();
	EXPECT_FALSE(Checked(panel));
	SetEncryptBox(panel);
	desktop.Click(desktop.FindView(panel, "text view"));
	desktop.Type(panel, "locked.zip");
	desktop.TypeKey(panel, B_ENTER);
	// The add panel that follows has its box set.
	BWindow* add = desktop.WaitForWindow("Select files or directories to add");
	ASSERT_NE(add, nullptr);
	desktop.WaitIdle();
	EXPECT_TRUE(Checked(add));
	ChooseInPanel("Select files or directories to add", {"secret.txt"});
	std::string said = GivePasswordTwice("pass word");
	EXPECT_NE(said.find("locked.zip"), std::string::npos) << said;
	ASSERT_TRUE(WaitForOperation());
	EXPECT_EQ(Rows(), Strings{"secret.txt"});
	std::string archive = Home() / "locked.zip";
	EXPECT_EQ(ReadBack(archive, "secret.txt", "pass word"), "classified\n");
	EXPECT_EQ(ReadBack(archive, "secret.txt", "wrong"), "");
	EXPECT_EQ(Handler()->LockedNames(), Strings{"secret.txt"});
	for (const std::string& command : Commands())
		EXPECT_EQ(command.find("pass word"), std::string::npos) << command;
}

TEST_F(EncryptedArchives, TheAddPanelsBoxEncryptsWhatItAddsToAnOpenArchive)
{
	std::string archive = MakeZip("open.zip", {{"plain.txt", "plain\n"}});
	Home().File("new.txt", "new\n");
	Home().File("later.txt", "later\n");
	Start({archive});
	ASSERT_EQ(Rows(), Strings{"plain.txt"});
	Pick({"File", "Add..."});
	BWindow* add = desktop.WaitForWindow("Select files or directories to add");
	ASSERT_NE(add, nullptr);
	desktop.WaitIdle();
	EXPECT_FALSE(Checked(add));
	SetEncryptBox(add);
	ChooseInPanel("Select files or directories to add", {"new.txt"});
	GivePasswordTwice("hunter2");
	ASSERT_TRUE(WaitForOperation());
	EXPECT_EQ(Rows(), (Strings{"plain.txt", "new.txt"}));
	EXPECT_EQ(ReadBack(archive, "new.txt", "hunter2"), "new\n");
	EXPECT_EQ(ReadBack(archive, "new.txt", "wrong"), "");
	// What was there stays as it was.
	EXPECT_EQ(ReadBack(archive, "plain.txt", "anything"), "plain\n");
	EXPECT_EQ(Handler()->LockedNames(), Strings{"new.txt"});
	// The box stays as the user left it; unset, the next add asks nothing and encrypts nothing.
	Pick({"File", "Add..."});
	add = desktop.WaitForWindow("Select files or directories to add");
	ASSERT_NE(add, nullptr);
	desktop.WaitIdle();
	EXPECT_TRUE(Checked(add));
	desktop.Click(desktop.FindView(add, "_encrypt_"));
	desktop.WaitIdle();
	ChooseInPanel("Select files or directories to add", {"later.txt"});
	ASSERT_TRUE(WaitForOperation());
	EXPECT_EQ(desktop.WaitForWindow("Password", 0), nullptr);
	EXPECT_EQ(Rows(), (Strings{"plain.txt", "new.txt", "later.txt"}));
	EXPECT_EQ(ReadBack(archive, "later.txt", "anything"), "later\n");
	EXPECT_EQ(Handler()->LockedNames(), Strings{"new.txt"});
}

TEST_F(EncryptedArchives, EditTestAsksForThePasswordOfTheEncryptedEntries)
{
	std::string sources = fSources / "locked";
	WriteFile(sources + "/locked.txt", "locked\n");
	std::string archive;
	// Made again until the wrong password does not pass the one-byte check, as one in 256 does.
	for (int attempt = 0; attempt < 50; attempt++) {
		std::filesystem::remove(Home() / "mixed.zip");
		archive = MakeZip("mixed.zip", {{"plain.txt", "plain\n"}});
		ASSERT_EQ(RunProgram({"zip", "-q", "-P", "secret", archive, "locked.txt"}, sources), 0);
		if (!PassesPasswordCheck(archive, "locked.txt", "wrong"))
			break;
	}
	ASSERT_FALSE(PassesPasswordCheck(archive, "locked.txt", "wrong"));
	Start({archive});
	ASSERT_EQ(Rows(), (Strings{"plain.txt", "locked.txt"}));
	Pick({"Edit", "Test"}, false);
	// A wrong one first: asked again with unzip's verdict, in a window of its own (which may
	// come up before the first is seen gone, under the same title).
	for (const char* password : {"wrong", "secret"}) {
		bool again = std::string(password) == "secret";
		BWindow* window = nullptr;
		std::string said;
		bigtime_t until = system_time() + kit::testing::Desktop::kTimeout;
		while (system_time() < until) {
			window = desktop.WaitForWindow("Password");
			ASSERT_NE(window, nullptr);
			desktop.WaitIdle();
			said = QuestionText(window);
			if ((said.rfind("unzip says: password incorrect.", 0) == 0) == again)
				break;
			snooze(2000);
		}
		EXPECT_EQ(said.rfind("unzip says: password incorrect.", 0) == 0, again) << said;
		EXPECT_EQ(desktop.FindView(window, "_verify_"), nullptr);
		EXPECT_NE(said.find("\xe2\x80\x9clocked.txt\xe2\x80\x9d in \xe2\x80\x9cmixed.zip"),
			std::string::npos) << said;
		desktop.Type(window, password);
		desktop.TypeKey(window, B_ENTER);
	}
	ASSERT_TRUE(desktop.WaitForWindowGone("Password"));
	BWindow* result = desktop.WaitForWindow(TestResultWindow::kTitle);
	ASSERT_NE(result, nullptr);
	desktop.WaitIdle();
	EXPECT_EQ(desktop.Inspect(desktop.FindView(result, "summary")).label,
		"No errors in 2 entries");
	desktop.TypeKey(result, B_ESCAPE);
	EXPECT_TRUE(desktop.WaitForWindowGone(TestResultWindow::kTitle));
	EXPECT_EQ(Handler()->KeptPasswords(), 1u);
	for (const std::string& command : Commands())
		EXPECT_EQ(command.find("secret"), std::string::npos) << command;
}
