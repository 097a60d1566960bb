// The program's windows as the Qt backend presents them to the desktop, off screen: their
// shown titles, the program's class and icon, and which window they stand above.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "app/ZipApp.h"
#include "app/ZipWindow.h"
#include "kit/app/AppDefs.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/server/DesktopWindow.h"
#include "kit/server/DisplayServer.h"
#include "kit/testing/Desktop.h"
#include "runner/MessageCodes.h"
#include "tests/support/TestSupport.h"

namespace {

const bool kQtBackendChosen = [] {
	setenv("KIT_BACKEND", "qt", 1);
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	return true;
}();

constexpr bigtime_t kTimeout = kit::testing::Desktop::kTimeout;

// The first alert on show, waiting for one.
BAlert* WaitForAlert()
{
	for (bigtime_t until = system_time() + kTimeout; system_time() < until; snooze(10000)) {
		for (BWindow* window : kit::live_windows()) {
			auto* alert = dynamic_cast<BAlert*>(window);
			if (alert != nullptr && kit::lock_live_window(alert, 100000)) {
				bool shown = alert->IsRunning() && !alert->IsHidden();
				alert->Unlock();
				if (shown)
					return alert;
			}
		}
	}
	return nullptr;
}

// The window as the desktop has it, once the server shows it: the window that shows an alert
// is blocked until it is answered, so the loopers are not waited for.
bool Inspect(BWindow* window, kit::DesktopWindow* shown)
{
	for (bigtime_t until = system_time() + kTimeout; system_time() < until; snooze(10000)) {
		if (kit::inspect_desktop_window(window->Token(), shown, kTimeout) && !shown->title.empty())
			return true;
	}
	return false;
}

// Its first button, as a click gives it; returns once the alert is gone.
void Press(BAlert* alert)
{
	if (kit::lock_live_window(alert, kTimeout)) {
		alert->ButtonAt(0)->Invoke();
		alert->Unlock();
	}
	for (bigtime_t until = system_time() + kTimeout; system_time() < until; snooze(10000)) {
		std::vector<BWindow*> windows = kit::live_windows();
		if (std::find(windows.begin(), windows.end(), alert) == windows.end())
			break;
	}
	EXPECT_EQ(kit::wait_for_loopers_idle(kTimeout), B_OK);
}

}

TEST(DesktopWindowsOnQt, AlertsAreTitledVeskZipAndEveryWindowHasTheProgramsClassAndIcon)
{
	ScratchFolder home, config, runtime;
	ScopedEnv homeVariable("HOME", home.Path().c_str());
	ScopedEnv configVariable("XDG_CONFIG_HOME", config.Path().c_str());
	ScopedEnv runtimeVariable("XDG_RUNTIME_DIR", runtime.Path().c_str());
	ZipApp::PresentToDesktop();
	kit::testing::Desktop desktop;
	ASSERT_STREQ(kit::installed_display_server()->BackendName(), "qt");
	ZipApp app;
	ZipWindow* window = app.mainWindow;
	// The user, while the application runs Qt's loop on this thread.
	std::thread user([&] {
		EXPECT_EQ(kit::wait_for_loopers_idle(kTimeout), B_OK);
		app.PostMessage(B_ABOUT_REQUESTED);
		BAlert* alert = WaitForAlert();
		ASSERT_NE(alert, nullptr);
		kit::DesktopWindow main, about;
		ASSERT_TRUE(Inspect(window, &main));
		ASSERT_TRUE(Inspect(alert, &about));
		EXPECT_EQ(main.title, "VeskZip 0.9");
		EXPECT_EQ(about.title, "About VeskZip");
		EXPECT_EQ(about.transientFor, window->Token());
		EXPECT_TRUE(about.modal);
		EXPECT_EQ(main.transientFor, -1);
		for (const kit::DesktopWindow& shown : {main, about}) {
			SCOPED_TRACE(shown.title);
			EXPECT_EQ(shown.instanceName, "veskzip");
			EXPECT_EQ(shown.className, "veskzip");
			EXPECT_EQ(shown.desktopEntry, "veskzip");
			EXPECT_EQ(shown.iconSizes, (std::vector<int32>{16, 32, 64, 128, 256}));
		}
		Press(alert);

		// Whatever an alert's name ("" here), the desktop shows the program's.
		window->PostMessage(kMsgOperationError);
		alert = WaitForAlert();
		ASSERT_NE(alert, nullptr);
		kit::DesktopWindow failed;
		ASSERT_TRUE(Inspect(alert, &failed));
		EXPECT_EQ(failed.title, "VeskZip");
		EXPECT_EQ(failed.transientFor, window->Token());
		Press(alert);
		app.PostMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	user.join();
}
