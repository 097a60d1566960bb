// The create panel as the main window uses it: shown, a name typed, "Create" pressed, the
// name checked on the window's thread.

#include <gtest/gtest.h>
#include <memory>

#include "kit/interface/Alert.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"
#include "panels/CreatePanel.h"
#include "panels/ZipFilter.h"
#include "runner/MessageCodes.h"
#include "tests/panels/PanelTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using kit::testing::Desktop;
const char* const kTitle = "Create Zip File";

// Carries the arguments of the panel's CheckName into a second thread and the result back out;
// name goes in as typed and may come back corrected, because the panel gets a pointer to it.
struct Check {
	CreatePanel* panel;
	BString name;
	bool passed = false;
};

status_t check_entry(void* data)
{
	auto* check = static_cast<Check*>(data);
	check->passed = check->panel->CheckName(&check->name);
	return B_OK;
}

class CreatePanelTest : public PanelTest<CreatePanel> {
protected:
	void SetUp() override
	{
		// The entries tell the filter's grounds apart: old.zip and SHOUT.ZIP pass by their suffix,
		// typed passes by its content alone, and notes.txt has neither. link.zip leads to an
		// archive and still has to stay off the list.
		fHome.Folder("folder");
		fHome.File("old.zip", "PK\3\4");
		fHome.File("SHOUT.ZIP", "text");
		fHome.File("typed", "PK\3\4");
		fHome.File("notes.txt", "text");
		fHome.Link("link.zip", fHome / "old.zip");
		Open(kTitle, [this](Receiver* target) {
			return std::make_unique<CreatePanel>(target, &fFilter);
		}, true);
	}

	std::string NameField()
	{
		// A missing view, or one that is no text control, is reported as a failure and read as an
		// empty string, so the null pointer is not followed.
		auto* field = dynamic_cast<BTextControl*>(fDesktop.FindView(fWindow, "text view"));
		EXPECT_NE(field, nullptr);
		fWindow->Lock();
		std::string text = field ? field->Text() : "";
		fWindow->Unlock();
		return text;
	}

	void TypeName(const char* name)
	{
		// The click gives the field the keyboard focus; Type addresses the window, not the view.
		fDesktop.Click(fDesktop.FindView(fWindow, "text view"));
		fDesktop.Type(fWindow, name);
		fDesktop.WaitIdle();
	}

	// CheckName on a thread of its own, as on the main window's; the warning, when one
	// comes, is dismissed with its button.
	Check CheckName(const char* name, AlertSeen* alert)
	{
		Check check{fPanel.get(), name};
		thread_id thread = spawn_thread(check_entry, "main window", B_NORMAL_PRIORITY, &check);
		resume_thread(thread);
		// The check either returns at once or waits on its warning.
		if (!ZipFilter::HasZipSuffix(name))
			*alert = AnswerAlert(fDesktop, "title");
		// The other thread writes passed and name, so the wait has to come before check is
		// returned. The timeout keeps a check that never ends from hanging the whole run.
		EXPECT_EQ(wait_for_thread_etc(thread, B_RELATIVE_TIMEOUT, Desktop::kTimeout, nullptr), B_OK);
		return check;
	}

	ZipFilter fFilter;
};

}

TEST_F(CreatePanelTest, IsAModalSavePanelThatStaysUpAndListsFoldersAndArchives)
{
	EXPECT_EQ(fDesktop.Inspect(fWindow).feel, B_MODAL_APP_WINDOW_FEEL);
	EXPECT_EQ(fPanel->PanelMode(), B_SAVE_PANEL);
	EXPECT_FALSE(fPanel->HidesWhenDone());
	kit::testing::ViewInfo create = fDesktop.Inspect(fDesktop.FindView(fWindow, "default button"));
	EXPECT_EQ(create.label, "Create");
	// With no name typed the button has to be disabled, which is why a name is typed below before
	// it is pressed.
	EXPECT_FALSE(create.enabled);
	EXPECT_EQ(RowNames(fDesktop, fWindow),
		(std::vector<std::string>{"folder", "old.zip", "SHOUT.ZIP", "typed"}));

	TypeName("new.zip");
	Press(fDesktop, fWindow, "default button");
	std::vector<BMessage> sent = fReceiver->Messages(fDesktop);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].what, B_SAVE_REQUESTED);
	EXPECT_STREQ(sent[0].GetString("name"), "new.zip");
	entry_ref folder;
	ASSERT_EQ(sent[0].FindRef("directory", &folder), B_OK);
	EXPECT_EQ(folder.Path(), fHome.Path());
	// The press sent its message and the panel is still up, as HidesWhenDone promised above;
	// whoever gets the message decides when to hide it.
	EXPECT_TRUE(fPanel->IsShowing());
}

TEST_F(CreatePanelTest, ShowAddDialogStandsLeftOfCancel)
{
	BView* box = fDesktop.FindView(fWindow, "dada");
	ASSERT_NE(box, nullptr);
	kit::testing::ViewInfo info = fDesktop.Inspect(box);
	kit::testing::ViewInfo cancel = fDesktop.Inspect(fDesktop.FindView(fWindow, "cancel button"));
	EXPECT_EQ(info.label, "Show add dialog");
	// The gap is 15 between the box's right edge and the left edge of Cancel, so a Cancel starting
	// at 300 puts the box's right edge at 285.
	EXPECT_EQ(info.windowFrame.right, cancel.windowFrame.left - 15);
	EXPECT_EQ(info.windowFrame.top, cancel.windowFrame.top);
	EXPECT_LE(info.windowFrame.bottom, cancel.windowFrame.bottom);
	EXPECT_EQ(box->Parent(), fWindow->ChildAt(0));
	EXPECT_TRUE(info.enabled);
	EXPECT_EQ(info.value, B_CONTROL_ON);
	EXPECT_TRUE(fPanel->ShowAddDialog());

	fDesktop.Click(box);
	// One click gives exactly one message, and ShowAddDialog already tells the new state once the
	// loopers are idle.
	EXPECT_EQ(fReceiver->Codes(fDesktop), std::vector<uint32>{kMsgShowAddDialog});
	EXPECT_FALSE(fPanel->ShowAddDialog());
}

TEST_F(CreatePanelTest, EveryShowingStartsEmptyWithTheBoxSet)
{
	// The second round shows that the reset belongs to each showing and not just to the first one
	// after the panel was made.
	for (int showing = 0; showing < 2; showing++) {
		TypeName("left over");
		fDesktop.Click(fDesktop.FindView(fWindow, "dada"));
		fDesktop.WaitIdle();
		EXPECT_FALSE(fPanel->ShowAddDialog());
		fPanel->Hide();
		fPanel->Show();
		ASSERT_NE(fDesktop.WaitForWindow(kTitle), nullptr);
		EXPECT_EQ(NameField(), "");
		EXPECT_TRUE(fPanel->ShowAddDialog());
	}
}

TEST_F(CreatePanelTest, ANameWithoutTheSuffixIsRefusedAndCorrectedInTheField)
{
	// The suffix is appended, never put in place of another ending: archive.zip.bak becomes
	// archive.zip.bak.zip. A bare "zip" has no dot, so it counts as a name without the suffix and
	// becomes zip.zip.
	const struct {
		const char* name;
		bool passes;
		const char* after;
	} cases[] = {
		{"photos", false, "photos.zip"},
		{"Photos.ZIP", true, "Photos.ZIP"},
		{"a.Zip", true, "a.Zip"},
		{"archive.zip.bak", false, "archive.zip.bak.zip"},
		{"zip", false, "zip.zip"},
		{"a", false, "a.zip"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// The field has to hold the same name that CheckName is given, since the field is compared
		// with the corrected name afterwards.
		fPanel->SetSaveText(c.name);
		AlertSeen alert;
		Check check = CheckName(c.name, &alert);
		EXPECT_EQ(check.passed, c.passes);
		EXPECT_STREQ(check.name.String(), c.after);
		EXPECT_EQ(alert.shown, !c.passes);
		EXPECT_EQ(NameField(), c.after);
		if (!c.passes) {
			EXPECT_EQ(alert.text, "Filename must end with .zip");
			EXPECT_EQ(alert.buttons, std::vector<std::string>{"Ok"});
			EXPECT_EQ(alert.type, B_WARNING_ALERT);
			EXPECT_EQ(alert.shortcut, B_ESCAPE);
		}
	}
	// The corrected name is what the next press sends.
	fPanel->SetSaveText("photos");
	AlertSeen alert;
	// The result is dropped here; what counts is the corrected name the check leaves in the field.
	CheckName("photos", &alert);
	Press(fDesktop, fWindow, "default button");
	std::vector<BMessage> sent = fReceiver->Messages(fDesktop);
	// Messages returns everything since the panel was opened, so a count of one also shows that
	// none of the checks above sent the target anything.
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_STREQ(sent[0].GetString("name"), "photos.zip");
}
