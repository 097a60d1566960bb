#pragma once
// What the panel tests share: a target that keeps what the panels send, and a user who
// works a panel's list.

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/testing/Desktop.h"
#include "tests/support/TestSupport.h"

class BWindow;

// Keeps every message it is sent, from the thread it runs.
class Receiver final : public BLooper {
public:
	Receiver() : BLooper("panel target") {}
	void MessageReceived(BMessage* message) override;
	// Everything received so far, once every looper is idle.
	std::vector<BMessage> Messages(const kit::testing::Desktop& desktop);
	std::vector<uint32> Codes(const kit::testing::Desktop& desktop);

private:
	std::mutex fMutex;
	std::vector<BMessage> fMessages;
};

// The names the panel's list shows, top to bottom.
std::vector<std::string> RowNames(const kit::testing::Desktop& desktop, BWindow* panel);
// Clicks the named row with the modifier keys held; fails the test when it is not listed.
void ClickRow(const kit::testing::Desktop& desktop, BWindow* panel, const std::string& name,
	uint32 modifiers = 0, int32 clicks = 1);
// Presses the view of that name.
void Press(const kit::testing::Desktop& desktop, BWindow* window, const char* name);
// What an alert showed, once a button was pressed in it.
struct AlertSeen {
	bool shown = false;
	std::string text;
	std::vector<std::string> buttons;
	int32 type = -1;      // alert_type
	char shortcut = 0;    // of the first button
	int32 feel = -1;      // window_feel
	std::string shownTitle;
	int32 transientFor = -1;  // the token of the window it stands above
};
// Waits for the alert of that title, reads it and presses the button (by index).
AlertSeen AnswerAlert(const kit::testing::Desktop& desktop, const char* title, int32 button = 0);

// The names of every "refs" item.
std::vector<std::string> RefNames(const BMessage& message);

// A panel of one kind opened in a scratch home folder, its messages kept by a Receiver.
template <class Panel>
class PanelTest : public ::testing::Test {
protected:
	// Runs the target, makes the panel with make(target), shows it when asked (a panel that
	// shows itself is not shown again) and waits for its window of that title.
	template <class Make>
	void Open(const char* title, Make make, bool show)
	{
		fReceiver->Run();
		fPanel = make(fReceiver);
		if (show)
			fPanel->Show();
		fWindow = fDesktop.WaitForWindow(title);
		ASSERT_NE(fWindow, nullptr);
		fDesktop.WaitIdle();
	}

	void TearDown() override
	{
		fPanel.reset();
		fReceiver->Lock();
		fReceiver->Quit();
	}

	BView* View(const char* name) { return fDesktop.FindView(fWindow, name); }

	ScratchFolder fHome;
	ScopedEnv fHomeVariable{"HOME", fHome.Path().c_str()};
	kit::testing::Desktop fDesktop;
	Receiver* fReceiver = new Receiver;
	std::unique_ptr<Panel> fPanel;
	BWindow* fWindow = nullptr;
};
