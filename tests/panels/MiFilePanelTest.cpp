// The extraction destination panel as the main window uses it.

#include <gtest/gtest.h>
#include <memory>

#include "kit/interface/Control.h"
#include "kit/interface/Window.h"
#include "panels/MiFilePanel.h"
#include "panels/TDirFilter.h"
#include "runner/MessageCodes.h"
#include "tests/panels/PanelTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using kit::testing::Desktop;
const char* const kTitle = "Choose a destination folder";

class MiFilePanelTest : public PanelTest<MiFilePanel> {
protected:
	void SetUp() override
	{
		// Each of the two folders gets one inside it, so that a test can go down into a folder and
		// still have an entry there to select.
		fHome.Folder("alpha/deep");
		fHome.Folder("beta/inner");
		fHome.File("file.zip", "PK\3\4");
		fHome.Link("to-alpha", fHome / "alpha");
		fHome.Link("to-file", fHome / "file.zip");
		// Measured before the list is narrowed; the panel is shown by its constructor.
		Open(kTitle, [this](Receiver* target) {
			return std::make_unique<MiFilePanel>(target, true, &fFilter, nullptr);
		}, false);
	}

	kit::testing::ViewInfo Info(const char* name) { return fDesktop.Inspect(View(name)); }

	// Asks the panel itself, which lets a test make sure that a click or a press really moved it
	// before it checks what the button sends.
	std::string ShownFolder()
	{
		entry_ref folder;
		fPanel->GetPanelDirectory(&folder);
		return folder.Path();
	}

	// Presses "Select Current Directory" and returns the folder it sent.
	std::string PressCurrent()
	{
		// The receiver keeps all messages of a test, so a press is judged by the growth of the
		// list: on the second call before is 1 and exactly 2 are expected afterwards.
		size_t before = fReceiver->Messages(fDesktop).size();
		Press(fDesktop, fWindow, "current dir button");
		std::vector<BMessage> sent = fReceiver->Messages(fDesktop);
		if (sent.size() != before + 1 || sent.back().what != kMsgCurrentDirectory) {
			ADD_FAILURE() << "no \"curr\" sent";
			return "";
		}
		entry_ref folder;
		EXPECT_EQ(sent.back().FindRef("refs", &folder), B_OK);
		// Index 1 would be a second folder; the reply has to hold one and no more.
		EXPECT_FALSE(sent.back().HasRef("refs", 1));
		EXPECT_NE(sent.back().GetPointer("source"), nullptr);
		return folder.Path();
	}

	TDirFilter fFilter;
};

}

TEST_F(MiFilePanelTest, IsAModalFolderChooserShownByItsConstructor)
{
	EXPECT_TRUE(fPanel->IsShowing());
	EXPECT_EQ(fDesktop.Inspect(fWindow).feel, B_MODAL_APP_WINDOW_FEEL);
	EXPECT_EQ(fPanel->NodeFlavors(), uint32(B_DIRECTORY_NODE));
	EXPECT_EQ(Info("default button").label, "Select");
	EXPECT_EQ(RowNames(fDesktop, fWindow), (std::vector<std::string>{"alpha", "beta", "to-alpha"}));

	// With one folder selected or none, the reply holds exactly one folder.
	ClickRow(fDesktop, fWindow, "beta");
	// The panel is shown again before the second press, and that press has to answer with the home
	// folder. The choice of beta therefore must not outlast the first reply.
	Press(fDesktop, fWindow, "default button");
	fPanel->Show();
	Press(fDesktop, fWindow, "default button");
	std::vector<BMessage> sent = fReceiver->Messages(fDesktop);
	ASSERT_EQ(sent.size(), 2u);
	for (const BMessage& reply : sent) {
		EXPECT_EQ(reply.what, B_REFS_RECEIVED);
		EXPECT_EQ(RefNames(reply).size(), 1u);
	}
	entry_ref chosen;
	sent[0].FindRef("refs", &chosen);
	EXPECT_EQ(chosen.Path(), fHome / "beta");
	sent[1].FindRef("refs", &chosen);
	EXPECT_EQ(chosen.Path(), fHome.Path());
	EXPECT_FALSE(fPanel->IsShowing());
}

TEST_F(MiFilePanelTest, OptionsAndTheCurrentDirectoryButtonStandWhereTheyShould)
{
	kit::testing::ViewInfo list = Info("PoseView");
	kit::testing::ViewInfo vertical = Info("VScrollBar");
	EXPECT_EQ(list.frame.Width(), 200);
	EXPECT_EQ(Info("TitleView").frame.Width(), 200);
	// Frames include their last pixel, so a neighbour that touches without overlapping starts at
	// right + 1: a bar ending at 185 is followed by one starting at 186.
	EXPECT_EQ(vertical.frame.left, Info("HScrollBar").frame.right + 1);

	kit::testing::ViewInfo box = Info("box");
	EXPECT_EQ(box.label, "Options");
	EXPECT_EQ(box.frame.left, vertical.frame.right + 15);
	EXPECT_EQ(box.frame.top, vertical.frame.top);
	// As wide as the list is high, plus 50; as high as the bar, plus its width.
	EXPECT_EQ(box.frame.Width(), list.frame.Height() + 50);
	// A vertical bar 180 high and 14 wide gives a box 194 high.
	EXPECT_EQ(box.frame.Height(), vertical.frame.Height() + vertical.frame.Width());
	EXPECT_LE(box.windowFrame.right, fDesktop.Inspect(fWindow).frame.Width());

	std::vector<std::string> labels;
	std::vector<BPoint> corners;
	// The window stays locked for the whole walk, so its own thread can't move or remove a child
	// between two steps.
	fWindow->Lock();
	BView* options = View("box");
	for (int32 i = 0; i < options->CountChildren(); i++) {
		BView* child = options->ChildAt(i);
		labels.push_back(fDesktop.Inspect(child).label);
		corners.push_back(child->Frame().LeftTop());
		// Both boxes carry the same name, so a search by name can't tell them apart; their order
		// in the parent and their labels do.
		EXPECT_STREQ(child->Name(), "dada");
		EXPECT_LE(child->Frame().right, options->Bounds().right);
	}
	fWindow->Unlock();
	// The order is part of the check, and so is the space at the end of the second label.
	EXPECT_EQ(labels, (std::vector<std::string>{"Overwrite files without warning",
		"Only extract selected files "}));
	EXPECT_EQ(corners, (std::vector<BPoint>{BPoint(20, 30), BPoint(20, 65)}));

	kit::testing::ViewInfo current = Info("current dir button");
	kit::testing::ViewInfo cancel = Info("cancel button");
	EXPECT_EQ(current.label, "Select Current Directory");
	EXPECT_EQ(current.windowFrame.right, cancel.windowFrame.left - 15);
	EXPECT_EQ(current.windowFrame.top, cancel.windowFrame.top);
	EXPECT_EQ(current.windowFrame.bottom, cancel.windowFrame.bottom);
	// The positions above are compared in window coordinates; sharing a parent is what lets the
	// two buttons move together when the window is resized.
	EXPECT_EQ(View("current dir button")->Parent(), View("cancel button")->Parent());

	// Grown with the window, the box keeps its width and follows the right edge.
	fDesktop.ResizeWindow(fWindow, fDesktop.Inspect(fWindow).frame.Width() + 80,
		fDesktop.Inspect(fWindow).frame.Height() + 40);
	fDesktop.WaitIdle();
	kit::testing::ViewInfo grown = Info("box");
	// The width follows the list's height only when the panel opens. Here the window grows by 80
	// and 40: the box moves 80 to the right and gets 40 higher, but no wider.
	EXPECT_EQ(grown.frame.Width(), box.frame.Width());
	EXPECT_EQ(grown.frame.left, box.frame.left + 80);
	EXPECT_EQ(grown.frame.Height(), box.frame.Height() + 40);
}

TEST_F(MiFilePanelTest, CurrentDirectorySendsTheFolderOnDisplayWhenPressed)
{
	// Pressed before anything was selected or moved, the button still has to send the folder the
	// panel opened in.
	EXPECT_EQ(PressCurrent(), fHome.Path());
	// Moved with nothing selected, as the main window moves it before showing it, or by
	// the user's parent button: no selection changed, yet that folder is meant.
	fPanel->SetPanelDirectory((fHome / "beta").c_str());
	EXPECT_EQ(PressCurrent(), fHome / "beta");
	Press(fDesktop, fWindow, "parent button");
	ASSERT_EQ(ShownFolder(), fHome.Path());
	EXPECT_EQ(PressCurrent(), fHome.Path());
	// Opened from the list, and with an entry selected in it.
	ClickRow(fDesktop, fWindow, "alpha");
	// The double click opens alpha; the check after it makes sure of that before the button is
	// tried.
	ClickRow(fDesktop, fWindow, "alpha", 0, 2);
	ASSERT_EQ(ShownFolder(), fHome / "alpha");
	EXPECT_EQ(PressCurrent(), fHome / "alpha");
	ClickRow(fDesktop, fWindow, "deep");
	// A selected folder doesn't count for this button: with deep selected inside alpha, it is
	// alpha that is sent. The default button is the one that goes by the selection.
	EXPECT_EQ(PressCurrent(), fHome / "alpha");
}

TEST_F(MiFilePanelTest, TheBoxesSendTheirStateAndFollowTheAccessors)
{
	fPanel->OnlySelStatus(true);
	fPanel->SetOnlySelChkbx(true);
	BView* overwrite = nullptr;
	BView* onlySelected = nullptr;
	fWindow->Lock();
	// Taken by position because the two share a name; the tests of the layout fix this order.
	overwrite = View("box")->ChildAt(0);
	onlySelected = View("box")->ChildAt(1);
	fWindow->Unlock();
	EXPECT_EQ(fDesktop.Inspect(onlySelected).value, B_CONTROL_ON);
	fDesktop.Click(overwrite);
	fDesktop.Click(onlySelected);
	std::vector<BMessage> sent = fReceiver->Messages(fDesktop);
	// Two clicks, two messages: the calls of the accessors above must not send any, or the count
	// would be higher.
	ASSERT_EQ(sent.size(), 2u);
	EXPECT_EQ(sent[0].what, kMsgOverwriteOnExtract);
	EXPECT_EQ(sent[0].GetPointer("source"), static_cast<void*>(overwrite));
	EXPECT_EQ(sent[1].what, kMsgOnlySelected);
	// Each click turns its box over, so the one that started off is on now, and the one set by
	// SetOnlySelChkbx is off.
	EXPECT_EQ(fDesktop.Inspect(overwrite).value, B_CONTROL_ON);
	EXPECT_EQ(fDesktop.Inspect(onlySelected).value, B_CONTROL_OFF);

	// As the main window sets them before an extraction of the whole archive.
	fPanel->OnlySelStatus(false);
	fPanel->SetOnlySelChkbx(false);
	kit::testing::ViewInfo info = fDesktop.Inspect(onlySelected);
	EXPECT_FALSE(info.enabled);
	EXPECT_EQ(info.value, B_CONTROL_OFF);
	// Value first and enabling second, the other way round than for the box above; the outcome has
	// to be the same in either order.
	fPanel->SetOverAllChkbx(false);
	fPanel->OverAllStatus(false);
	EXPECT_EQ(fDesktop.Inspect(overwrite).value, B_CONTROL_OFF);
	EXPECT_FALSE(fDesktop.Inspect(overwrite).enabled);
}
