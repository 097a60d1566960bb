// The question window in the desktop's own font: Qt's, off screen.

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "dialogs/MiDial.h"
#include "kit/app/Application.h"
#include "kit/kernel/OS.h"
#include "kit/server/DisplayServer.h"
#include "kit/testing/Desktop.h"
#include "tests/dialogs/QuestionLayout.h"

namespace {

// A static initialiser runs before the test body, so both variables are set before the Desktop is
// made.
const bool kQtBackendChosen = [] {
	setenv("KIT_BACKEND", "qt", 1);
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	return true;
}();

// Shared with the asking thread, which writes answer; the test reads it after waiting for that
// thread.
struct Question {
	std::string text;
	int32 answer = -1;
};

}

TEST(QuestionOnQt, ItsControlsAreAsWideAsTheirLabelsInTheDesktopsFont)
{
	kit::testing::Desktop desktop;
	ASSERT_STREQ(kit::installed_display_server()->BackendName(), "qt");
	if (be_app == nullptr)
		new BApplication("application/x-vnd.veskware-veskZip");
	Question question{"The file META-INF/MANIFEST.MF already exists. Do you want to replace "
		"it?"};
	// Adelante returns only with the answer, so it runs on its own thread while this one finds the
	// window and clicks.
	thread_id caller = spawn_thread([](void* data) -> status_t {
		auto* asked = static_cast<Question*>(data);
		asked->answer = (new MiDial(asked->text.c_str()))->Adelante();
		return B_OK;
	}, "asking", B_NORMAL_PRIORITY, &question);
	resume_thread(caller);
	BWindow* window = desktop.WaitForWindow("VeskAlert");
	ASSERT_NE(window, nullptr);
	ExpectLaidOut(desktop, window);
	desktop.Click(desktop.FindView(window, "_ter_"));
	EXPECT_EQ(wait_for_thread_etc(caller, B_RELATIVE_TIMEOUT, kit::testing::Desktop::kTimeout,
		nullptr), B_OK);
	// The third button answers 0; -1 would mean that no answer was stored.
	EXPECT_EQ(question.answer, 0);
}
