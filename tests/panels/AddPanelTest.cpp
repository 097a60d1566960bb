// The add panel driven as a user would, its target standing in for the main window.

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

#include "archive/ZipCommands.h"
#include "kit/interface/Box.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/Slider.h"
#include "kit/interface/Window.h"
#include "panels/AddPanel.h"
#include "runner/MessageCodes.h"
#include "tests/archive/RealZip.h"
#include "tests/panels/PanelTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using kit::testing::Desktop;
const char* const kTitle = "Select files or directories to add";

// Opens the panel afresh for each test on a folder of three files and one subfolder. The tests
// click in the panel's window, then compare what fReceiver was sent with what the panel's
// accessors say.
class AddPanelTest : public PanelTest<AddPanel> {
protected:
	void SetUp() override
	{
		// The files are made before the panel opens, so its first listing already holds the rows
		// the tests click.
		fHome.File("one.txt", "1");
		fHome.File("two.txt", "2");
		fHome.File("three.txt", "3");
		fHome.File("folder/inner.txt", "i");
		Open(kTitle, [](Receiver* target) {
			return std::make_unique<AddPanel>(target, true, nullptr, nullptr);
		}, true);
	}

	BRect Frame(const char* name) { return fDesktop.Inspect(View(name)).frame; }

	// Presses the slider's bar where it stands for level and lets go.
	void MoveSliderTo(int32 level)
	{
		// Steps along the bar a pixel at a time and asks the slider itself which value a point
		// gives, so the helper needs no knowledge of how levels are spread. The x of -1 means
		// nothing found yet. Probing starts 4 pixels in: with the bar's left edge at 10 the first
		// point tried is 14, and the first that gives level is the one clicked.
		auto* slider = dynamic_cast<BSlider*>(View("_slider_"));
		ASSERT_NE(slider, nullptr);
		fWindow->Lock();
		BRect bar = slider->BarFrame();
		BPoint where(-1, (bar.top + bar.bottom) / 2);
		for (float x = bar.left; x <= bar.right && where.x < 0; x += 1) {
			if (slider->ValueForPoint(BPoint(x + 4, where.y)) == level)
				where.x = x + 4;
		}
		// The lock is released before the click, because the window's thread needs it to handle
		// the mouse.
		fWindow->Unlock();
		ASSERT_GE(where.x, 0) << "no point of the bar stands for " << level;
		fDesktop.ClickAt(slider, where);
		fDesktop.WaitIdle();
	}

};

}

TEST_F(AddPanelTest, IsAModalOpenPanelEnlargedForItsOptions)
{
	// An ordinary open panel serves as the measure, so the size checks follow the kit's default
	// limits instead of fixed numbers.
	BFilePanel plain(B_OPEN_PANEL);
	float plainMinWidth, plainMaxWidth, plainMinHeight, plainMaxHeight;
	plain.Window()->Lock();
	plain.Window()->GetSizeLimits(&plainMinWidth, &plainMaxWidth, &plainMinHeight, &plainMaxHeight);
	plain.Window()->Unlock();

	kit::testing::WindowInfo info = fDesktop.Inspect(fWindow);
	EXPECT_EQ(info.feel, B_MODAL_APP_WINDOW_FEEL);
	float minWidth, maxWidth, minHeight, maxHeight;
	fWindow->Lock();
	fWindow->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
	BRect bounds = fWindow->Bounds();
	fWindow->Unlock();
	// At least the 100 by 90 more; wider only where the options need it.
	EXPECT_GE(minWidth, plainMinWidth + 100);
	// The height must grow by exactly 90: a plain minimum of 250 would call for 340. The two
	// checks after it say the panel opens at its smallest size.
	EXPECT_EQ(minHeight, plainMinHeight + 90);
	EXPECT_EQ(bounds.Width(), minWidth);
	EXPECT_EQ(bounds.Height(), minHeight);
	EXPECT_EQ(fDesktop.Inspect(View("default button")).label, "Add");
	EXPECT_TRUE(fPanel->HidesWhenDone());
	EXPECT_EQ(fPanel->NodeFlavors(), uint32(B_FILE_NODE | B_DIRECTORY_NODE));
}

TEST_F(AddPanelTest, OptionsBoxStandsRightOfANarrowedList)
{
	EXPECT_EQ(Frame("PoseView").Width(), 200);
	EXPECT_EQ(Frame("TitleView").Width(), 200);
	// The count view and the horizontal scroll bar share the 200 of the list: a count view 120
	// wide leaves 80 for the bar.
	EXPECT_EQ(Frame("HScrollBar").Width(), 200 - Frame("CountVw").Width());
	BRect vertical = Frame("VScrollBar");
	// A BRect includes its right edge, so a view touching its neighbour starts one pixel further
	// on.
	EXPECT_EQ(vertical.left, Frame("HScrollBar").right + 1);

	kit::testing::ViewInfo box = fDesktop.Inspect(View("box"));
	EXPECT_EQ(box.label, "Options");
	EXPECT_EQ(box.frame.left, vertical.right + 15);
	EXPECT_EQ(box.frame.top, vertical.top);
	// With the list's top at 100 and the scroll bar running from 99 to 300, the box must be 300 +
	// 10 - 100 = 210 high and so reach from 99 to 309.
	EXPECT_EQ(box.frame.bottom - box.frame.top, Frame("VScrollBar").bottom + 10 - Frame("PoseView").top);
	EXPECT_LE(box.windowFrame.right, fDesktop.Inspect(fWindow).frame.Width());
	auto* background = fWindow->ChildAt(0);
	EXPECT_EQ(View("box")->Parent(), background);

	kit::testing::ViewInfo check = fDesktop.Inspect(View("dada"));
	EXPECT_EQ(check.label, "Overwrite files without warning");
	EXPECT_EQ(check.frame.LeftTop(), BPoint(20, 30));
	EXPECT_EQ(check.value, B_CONTROL_OFF);
	auto* slider = dynamic_cast<BSlider*>(View("_slider_"));
	ASSERT_NE(slider, nullptr);
	fWindow->Lock();
	int32 min, max;
	slider->GetLimits(&min, &max);
	EXPECT_EQ(min, 1);
	EXPECT_EQ(max, 9);
	EXPECT_EQ(slider->Value(), AddPanel::kDefaultLevel);
	EXPECT_EQ(slider->Frame().LeftTop(), BPoint(20, 65));
	EXPECT_STREQ(slider->Label(), "Compression Level");
	EXPECT_EQ(slider->HashMarks(), B_HASH_MARKS_TOP);
	EXPECT_EQ(slider->HashMarkCount(), 9);
	EXPECT_STREQ(slider->MinLimitLabel(), "Min (faster)");
	EXPECT_STREQ(slider->MaxLimitLabel(), "Max (slower)");
	EXPECT_EQ(slider->BarColor(), make_color(0, 110, 170, 255));
	EXPECT_EQ(slider->Style(), B_TRIANGLE_THUMB);
	// Nothing in the box is cut by its edges.
	BBox* options = static_cast<BBox*>(View("box"));
	// Compares each child with the width it asks for itself, so a longer label or larger font that
	// no longer fits fails here. Only right and bottom edges are tested against the box.
	for (int32 i = 0; i < options->CountChildren(); i++) {
		float width, height;
		BView* child = options->ChildAt(i);
		child->GetPreferredSize(&width, &height);
		EXPECT_GE(child->Bounds().Width(), width) << child->Name();
		EXPECT_LE(child->Frame().right, options->Bounds().right) << child->Name();
		EXPECT_LE(child->Frame().bottom, options->Bounds().bottom) << child->Name();
	}
	fWindow->Unlock();
}

TEST_F(AddPanelTest, ThreeFilesAndAFolderGoInOneReply)
{
	// The plain click starts the selection and the Control clicks add to it; without the key each
	// click would replace the row before.
	ClickRow(fDesktop, fWindow, "folder");
	for (const char* name : {"one.txt", "three.txt", "two.txt"})
		ClickRow(fDesktop, fWindow, name, B_CONTROL_KEY);
	Press(fDesktop, fWindow, "default button");
	std::vector<BMessage> replies = fReceiver->Messages(fDesktop);
	ASSERT_EQ(replies.size(), 1u);
	EXPECT_EQ(replies[0].what, B_REFS_RECEIVED);
	EXPECT_EQ(RefNames(replies[0]),
		(std::vector<std::string>{"folder", "one.txt", "three.txt", "two.txt"}));
	EXPECT_FALSE(fPanel->IsShowing());
}

TEST_F(AddPanelTest, TheOverwriteBoxSendsItsStateAndTheAccessorsReachIt)
{
	EXPECT_FALSE(fPanel->OverwriteAll());
	Press(fDesktop, fWindow, "dada");
	std::vector<BMessage> sent = fReceiver->Messages(fDesktop);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].what, kMsgOverwriteOnAdd);
	// Pressing the box sends its message with a pointer to the control as "source", so the target
	// can tell which control it came from.
	EXPECT_EQ(sent[0].GetPointer("source"), static_cast<void*>(View("dada")));
	EXPECT_TRUE(fPanel->OverwriteAll());

	fPanel->SetOverAllChkbx(false);
	EXPECT_FALSE(fPanel->OverwriteAll());
	// This switches whether the box can be used, which is separate from whether it is ticked.
	fPanel->OverAllStatus(false);
	EXPECT_FALSE(fDesktop.Inspect(View("dada")).enabled);
	fPanel->OverAllStatus(true);
	EXPECT_TRUE(fDesktop.Inspect(View("dada")).enabled);
}

// What the main window does with the add reply: the handler gets the panel's level and
// overwrite state as shown, then adds.
TEST_F(AddPanelTest, TheAddRunsAtTheLevelTheSliderShows)
{
	// The archive and the files to add live apart from the folder the panel shows; the panel
	// supplies only the level and the overwrite state.
	ScratchFolder work;
	WriteFile(work / "src/old.txt", "old");
	std::string archive = work / "a.zip";
	MakeArchive(archive, work / "src", {"old.txt"});
	Engine engine;
	engine.handler->SetFilePath(archive.c_str());
	engine.Finish(engine.handler->GoOpen());
	// Copies the panel's settings to the handler before the add starts, then returns the options
	// of the command that named the new file. From zip, -o, -D, -9, archive, path it returns -o,
	// -D, -9. Each call needs a new name, or the search could stop at an earlier command.
	auto add = [&](const std::string& name) {
		std::string path = work.File(name, name);
		engine.handler->SetCompressionLevel(fPanel->CompressionLevel());
		engine.handler->OverwriteAllAdding(fPanel->OverwriteAll());
		BString item(path.c_str());
		engine.handler->AddItemLista(&item);
		engine.Finish(engine.handler->GoAddFile());
		// The options of the zip command that added it (the archive is listed again after).
		for (const Arguments& command : engine.handler->CommandsRun()) {
			if (std::find(command.begin(), command.end(), path) != command.end()) {
				auto archiveAt = std::find(command.begin(), command.end(), archive);
				return Arguments(command.begin() + 1, archiveAt);
			}
		}
		// The empty list returned here also differs from what the callers expect, so the
		// comparison fails as well.
		ADD_FAILURE() << "no command added " << path;
		return Arguments();
	};

	// Unmoved, the slider shows the level the handler uses anyway.
	EXPECT_EQ(fPanel->CompressionLevel(), 9);
	EXPECT_EQ(add("first.txt"), (Arguments{"-o", "-D", "-9"}));

	MoveSliderTo(5);
	std::vector<BMessage> sent = fReceiver->Messages(fDesktop);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].what, kMsgCompressionLevel);
	EXPECT_EQ(fPanel->CompressionLevel(), 5);
	// Only the last option differs from the first add, so the slider's move reached the command
	// and changed nothing else.
	EXPECT_EQ(add("second.txt"), (Arguments{"-o", "-D", "-5"}));
}

TEST_F(AddPanelTest, LevelAndBoxKeepTheirStateBetweenShowings)
{
	MoveSliderTo(3);
	Press(fDesktop, fWindow, "dada");
	// Cancel hides the panel without destroying it, so the Show below brings back the same object
	// with its controls as they were left.
	Press(fDesktop, fWindow, "cancel button");
	EXPECT_FALSE(fPanel->IsShowing());
	fPanel->Show();
	ASSERT_NE(fDesktop.WaitForWindow(kTitle), nullptr);
	EXPECT_EQ(fPanel->CompressionLevel(), 3);
	EXPECT_TRUE(fPanel->OverwriteAll());
	// The codes cover both showings in order: slider, box, cancel. A fourth would mean that
	// showing the panel again had sent something.
	EXPECT_EQ(fReceiver->Codes(fDesktop),
		(std::vector<uint32>{kMsgCompressionLevel, kMsgOverwriteOnAdd, B_CANCEL}));
}
