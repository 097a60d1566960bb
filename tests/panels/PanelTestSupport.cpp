/*
 * Gives the panel tests a receiver that stores the messages it is sent, and steps that act on a
 * panel as a user would. The receiver's looper thread fills the list and the test's thread copies
 * it, with a mutex between them. The helpers read views under the window's lock, give the lock
 * back before they send mouse events, and then wait until the loopers are idle. An alert is the
 * exception: it is read and answered first, and the idle wait comes after it has gone.
 */
#include "tests/panels/PanelTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "kit/columnlist/ColumnListView.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "kit/tracker/PanelRow.h"

using kit::testing::Desktop;

void Receiver::MessageReceived(BMessage* message)
{
	std::lock_guard lock(fMutex);
	// Stores a copy, which stays valid after the looper is done with the message.
	fMessages.push_back(*message);
}

std::vector<BMessage> Receiver::Messages(const Desktop& desktop)
{
	// Waits before taking the mutex: with the mutex held, MessageReceived would block on it and
	// its looper could not become idle.
	desktop.WaitIdle();
	std::lock_guard lock(fMutex);
	return fMessages;
}

std::vector<uint32> Receiver::Codes(const Desktop& desktop)
{
	std::vector<uint32> codes;
	for (const BMessage& message : Messages(desktop))
		codes.push_back(message.what);
	return codes;
}

namespace {

ColumnListView* list_of(const Desktop& desktop, BWindow* panel)
{
	auto* list = dynamic_cast<ColumnListView*>(desktop.FindView(panel, "PoseView"));
	EXPECT_NE(list, nullptr);
	return list;
}

}

std::vector<std::string> RowNames(const Desktop& desktop, BWindow* panel)
{
	desktop.WaitIdle();
	std::vector<std::string> names;
	ColumnListView* list = list_of(desktop, panel);
	if (list == nullptr)
		return names;
	panel->Lock();
	// The cast below relies on each item of this list being a PanelRow; the lock keeps the rows in
	// place while they are counted and read.
	for (int32 i = 0; i < list->CountItems(); i++)
		names.push_back(static_cast<PanelRow*>(list->ItemAt(i))->Entry().ref.name);
	panel->Unlock();
	return names;
}

void ClickRow(const Desktop& desktop, BWindow* panel, const std::string& name,
	uint32 modifiers, int32 clicks)
{
	std::vector<std::string> names = RowNames(desktop, panel);
	auto found = std::find(names.begin(), names.end(), name);
	// On failure this leaves only ClickRow; the calling test goes on.
	ASSERT_NE(found, names.end()) << name << " is not listed";
	ColumnListView* list = list_of(desktop, panel);
	panel->Lock();
	float height = list->RowHeight();
	// Aims at the middle of the row: with rows 20 high, the third has index 2 and its y is 20 * 2
	// + 10 = 50 in the list, then turned into window coordinates.
	BPoint where = list->ConvertToWindow(BPoint(20, height * float(found - names.begin()) + height / 2));
	panel->Unlock();
	desktop.MouseDownAt(panel, where, B_PRIMARY_MOUSE_BUTTON, clicks, modifiers);
	desktop.MouseUpAt(panel, where, modifiers);
	desktop.WaitIdle();
}

void Press(const Desktop& desktop, BWindow* window, const char* name)
{
	BView* view = desktop.FindView(window, name);
	ASSERT_NE(view, nullptr) << name;
	desktop.Click(view);
	desktop.WaitIdle();
}

std::vector<std::string> RefNames(const BMessage& message)
{
	std::vector<std::string> names;
	entry_ref ref;
	// Stops at the first index without a reference, so a message with no "refs" gives an empty
	// vector.
	for (int32 i = 0; message.FindRef("refs", i, &ref) == B_OK; i++)
		names.push_back(ref.name);
	return names;
}

AlertSeen AnswerAlert(const Desktop& desktop, const char* title, int32 button)
{
	AlertSeen seen;
	auto* alert = dynamic_cast<BAlert*>(desktop.WaitForWindow(title));
	if (alert == nullptr)
		return seen;
	// No waiting for idle loopers here: the one that asked is blocked until the answer.
	seen.shown = true;
	BButton* pressed = nullptr;
	// If the lock can't be had in time, shown is still true but the other fields keep their
	// defaults and no button is pressed.
	if (kit::lock_live_window(alert, Desktop::kTimeout)) {
		seen.text = alert->TextView()->Text();
		for (int32 i = 0; i < 3 && alert->ButtonAt(i) != nullptr; i++)
			seen.buttons.push_back(alert->ButtonAt(i)->Label());
		seen.type = int32(alert->Type());
		seen.shortcut = alert->Shortcut(0);
		seen.feel = int32(alert->Feel());
		seen.shownTitle = alert->ShownTitle();
		seen.transientFor = alert->TransientFor();
		pressed = alert->ButtonAt(button);
		alert->Unlock();
	}
	// Clicked after the unlock, since the alert's own thread has to handle the click; a button
	// index that doesn't exist presses nothing.
	if (pressed != nullptr)
		desktop.Click(pressed);
	EXPECT_TRUE(desktop.WaitForWindowGone(title));
	desktop.WaitIdle();
	return seen;
}
