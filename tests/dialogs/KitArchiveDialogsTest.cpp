// The archive engine asking through the program's own question window and alerts, answered
// on the headless test desktop.

#include <gtest/gtest.h>

#include "archive/ZipMiArch.h"
#include "dialogs/KitArchiveDialogs.h"
#include "kit/app/Application.h"
#include "kit/interface/Window.h"
#include "kit/testing/Desktop.h"
#include "tests/archive/harness/EngineHarness.h"
#include "tests/support/TestSupport.h"

namespace {

using kit::testing::Desktop;

// Lets the archive engine ask its questions through the real dialogs and answers them as a user
// would. An operation runs on a thread of its own and stops at its window; the test finds that
// window by title, clicks or types, and only then calls Finish to wait for the operation.
class KitDialogs : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		// The process has one application object, reached through be_app, so it is made only if no
		// earlier suite did. It is never deleted here, which leaves it for later ones.
		if (be_app == nullptr)
			new BApplication("application/x-vnd.veskware-veskZip");
	}
	Desktop desktop;
	KitArchiveDialogs kitDialogs;
};

}

TEST_F(KitDialogs, TheQuestionWindowDecidesWhatIsReplaced)
{
	ScratchFolder work;
	WriteFile(work / "src/a.txt", "new");
	std::string archive = work / "a.zip";
	ASSERT_EQ(harness::RunProgram({"zip", "-q", archive, "a.txt"}, work / "src"), 0);
	WriteFile(work / "out/a.txt", "old");
	harness::Engine engine(&kitDialogs);
	ZipMiArch* handler = engine.handler;
	handler->SetFilePath(archive.c_str());
	// Opening is waited for before an entry is added and extraction starts.
	engine.Finish(handler->GoOpen());
	handler->SetDirectorio((work / "out").c_str());
	BString name("a.txt");
	handler->AddItemLista(&name);
	// Finish must not follow directly: the operation stands still until the question is answered.
	thread_id operation = handler->GoUnarchFile();
	BWindow* question = desktop.WaitForWindow("VeskAlert");
	ASSERT_NE(question, nullptr);
	EXPECT_EQ(desktop.Inspect(desktop.FindView(question, "_text_")).label,
		"The file a.txt already exists. Do you want to replace it?");
	desktop.Click(desktop.FindView(question, "_pri_"));
	engine.Finish(operation);
	EXPECT_EQ(ReadFile(work / "out/a.txt"), "new");
}

TEST_F(KitDialogs, ANonZipShowsTheStopAlertOnce)
{
	ScratchFolder work;
	WriteFile(work / "bad.zip", "nothing\n");
	harness::Engine engine(&kitDialogs);
	ZipMiArch* handler = engine.handler;
	handler->SetFilePath((work / "bad.zip").c_str());
	thread_id operation = handler->GoOpen();
	BWindow* alert = desktop.WaitForWindow("title");
	ASSERT_NE(alert, nullptr);
	desktop.TypeKey(alert, B_ESCAPE);
	engine.Finish(operation);
	EXPECT_TRUE(desktop.WaitForWindowGone("title"));
	// Comparing the whole log shows that this one entry is all the window recorded.
	EXPECT_EQ(engine.window->Log(), std::vector<std::string>{"aniq:open"});
}
