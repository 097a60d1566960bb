// Dragging entries out of the list, through the whole program and the headless server,
// which stands for the desktop's drop targets.

#include <filesystem>

#include "app/ZipWindow.h"
#include "kit/interface/Window.h"
#include "kit/server/HeadlessExtensions.h"
#include "list/MiCLV.h"
#include "list/MiItem.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Strings = std::vector<std::string>;
using kit::testing::Desktop;

class DragOut : public AppTest {
protected:
	// Presses the row of that name and moves the pointer with the button held, as a drag
	// begins; the button stays down.
	void BeginDrag(const std::string& name)
	{
		fPress = RowPoint(name);
		desktop.MouseDownAt(Window(), fPress, B_PRIMARY_MOUSE_BUTTON);
		desktop.MouseMoveAt(Window(), fPress + BPoint(2, 1), B_PRIMARY_MOUSE_BUTTON);
		desktop.MouseMoveAt(Window(), fPress + BPoint(30, 12), B_PRIMARY_MOUSE_BUTTON);
		desktop.WaitIdle();
	}

	void EndDrag()
	{
		desktop.MouseUpAt(Window(), fPress + BPoint(30, 12));
		desktop.WaitIdle();
	}

	// Every file and folder of the files handed out, in the private temporary folder, but
	// the run's own folder and lock.
	Strings Handed() const
	{
		Strings found;
		for (auto& entry : std::filesystem::recursive_directory_iterator(fRuntime.Path())) {
			std::string path = entry.path().string().substr(fRuntime.Path().size());
			size_t inside = path.find('/', 1);
			if (path.rfind("/veskzip-files-", 0) == 0 && inside != std::string::npos
					&& entry.path().filename() != ".lock")
				found.push_back(path);
		}
		return found;
	}

	Strings Selected() const
	{
		Strings names;
		Window()->Lock();
		for (int32 i = 0, row; (row = List()->CurrentSelection(i)) >= 0; i++)
			names.push_back(MiItem::EntryName(List()->ItemAt(row)));
		Window()->Unlock();
		std::sort(names.begin(), names.end());
		return names;
	}

	BPoint fPress;
};

}

TEST_F(DragOut, TheSelectionBecomesFilesOnlyWhenADropTakesIt)
{
	std::string archive = MakeZip("drag.zip", {{"docs/a.txt", "alpha"}, {"docs/b.txt", "beta"},
		{"c.txt", "gamma"}, {"other.txt", "left"}});
	Start({archive});
	SelectRows({"docs/a.txt", "docs/b.txt", "c.txt"});
	kit::HeadlessExtensions& server = kit::HeadlessExtensions::Get();

	// A drop refused: nothing is written.
	BeginDrag("docs/b.txt");
	kit::HeadlessExtensions::Drag drag;
	ASSERT_TRUE(server.WaitForDrag(Desktop::kTimeout, &drag));
	EXPECT_EQ(drag.count, 3);
	EXPECT_EQ(drag.label, "3 entries");
	EXPECT_TRUE(server.RefuseDrag());
	EndDrag();
	EXPECT_TRUE(WaitForOperation());
	EXPECT_TRUE(Handed().empty()) << (Handed().empty() ? "" : Handed().front());
	// The press on a selected row began a drag: the selection stays.
	EXPECT_EQ(Selected(), (Strings{"c.txt", "docs/a.txt", "docs/b.txt"}));

	// Taken: the files are written then, the folder as a folder.
	BeginDrag("c.txt");
	ASSERT_TRUE(server.WaitForDrag(Desktop::kTimeout, &drag));
	EXPECT_TRUE(Handed().empty());
	Strings paths;
	ASSERT_TRUE(server.AcceptDrag(Desktop::kTimeout, &paths));
	EndDrag();
	ASSERT_EQ(paths.size(), 2u);
	std::string folder = std::filesystem::path(paths[0]).parent_path();
	EXPECT_EQ(folder.rfind(fRuntime.Path() + "/veskzip-files-", 0), 0u) << folder;
	std::sort(paths.begin(), paths.end());
	EXPECT_EQ(paths, (Strings{folder + "/c.txt", folder + "/docs"}));
	EXPECT_EQ(ReadFile(folder + "/c.txt"), "gamma");
	EXPECT_EQ(ReadFile(folder + "/docs/a.txt"), "alpha");
	EXPECT_EQ(ReadFile(folder + "/docs/b.txt"), "beta");
	EXPECT_FALSE(std::filesystem::exists(folder + "/other.txt"));
	EXPECT_EQ(Selected(), (Strings{"c.txt", "docs/a.txt", "docs/b.txt"}));

	// A click without a drag on a row of the selection selects that row alone.
	desktop.MouseDownAt(Window(), fPress, B_PRIMARY_MOUSE_BUTTON);
	desktop.MouseUpAt(Window(), fPress);
	desktop.WaitIdle();
	EXPECT_EQ(Selected(), Strings{"c.txt"});

	// The files stay for the drop's program to copy, until the archive closes.
	EXPECT_TRUE(std::filesystem::exists(folder + "/c.txt"));
	Pick({"File", "Close"});
	EXPECT_FALSE(std::filesystem::exists(folder));
}
