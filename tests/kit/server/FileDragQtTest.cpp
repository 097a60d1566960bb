// Dragging files out of a kit window on the Qt backend, off screen, with a stand-in for the
// desktop's drop target: the files are asked for only when the drop takes them.

#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>

#include "kit/app/AppDefs.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/server/FileDrag.h"
#include "kit/server/QtServer.h"
#include "kit/testing/Desktop.h"
#include "tests/support/TestSupport.h"

namespace {

const bool kQtBackendChosen = [] {
	setenv("KIT_BACKEND", "qt", 1);
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	return true;
}();

using kit::qt::QtServer;
using kit::testing::Desktop;

// Writes its two files when a drop asks for them, and notes how the drag ended.
class Dragger final : public BView {
public:
	explicit Dragger(std::string folder)
		: BView(BRect(10, 10, 200, 100), "dragger", B_FOLLOW_NONE, B_WILL_DRAW),
		  fFolder(std::move(folder))
	{
	}
	// Runs on the window's thread. B_COPY_TARGET asks for the files and is answered with the drag
	// number it carried; B_DRAG_ENDED reports whether the drop was taken.
	void MessageReceived(BMessage* message) override
	{
		std::lock_guard lock(mutex);
		if (message->what == B_COPY_TARGET) {
			asked++;
			WriteFile(fFolder + "/one.txt", "one");
			WriteFile(fFolder + "/dir/two.txt", "two");
			// Names the folder itself, not the file inside it.
			ProvideDraggedFiles(message->GetInt32("drag", 0), {fFolder + "/one.txt",
				fFolder + "/dir"});
		} else if (message->what == B_DRAG_ENDED) {
			ended++;
			accepted = message->GetBool("accepted");
		} else {
			BView::MessageReceived(message);
		}
	}
	// Guards the three results below, which the test reads from its own thread.
	std::mutex mutex;
	int asked = 0;
	// A count rather than a flag, so a test with two drags can wait for 1 and then for 2.
	int ended = 0;
	bool accepted = false;

private:
	std::string fFolder;
};

class FileDragQtTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		server = dynamic_cast<QtServer*>(kit::installed_display_server());
		ASSERT_NE(server, nullptr) << "these tests need KIT_BACKEND=qt";
		window = new BWindow(BRect(100, 100, 400, 300), "Drags", B_TITLED_WINDOW, 0);
		dragger = new Dragger(folder.Path());
		window->AddChild(dragger);
		window->Show();
		// The drag needs a native window, which exists only after the Qt loop has run.
		ASSERT_TRUE(Pump([&] { return server->WindowFor(window->Token()) != nullptr; }));
	}

	void TearDown() override
	{
		kit::set_drop_target_stand_in(nullptr);
		window->Lock();
		window->Quit();
		server->ProcessEvents(10000);
	}

	bool Pump(const std::function<bool()>& condition)
	{
		bigtime_t deadline = system_time() + Desktop::kTimeout;
		while (!condition()) {
			if (system_time() > deadline)
				return false;
			server->ProcessEvents(10000);
		}
		return true;
	}

	void Drag()
	{
		window->Lock();
		dragger->DragFiles(2, "two files");
		window->Unlock();
	}

	int Ended()
	{
		std::lock_guard lock(dragger->mutex);
		return dragger->ended;
	}

	// Starts the display server.
	Desktop desktop;
	ScratchFolder folder;
	QtServer* server = nullptr;
	BWindow* window = nullptr;
	Dragger* dragger = nullptr;
};

}

TEST_F(FileDragQtTest, ARefusedDropAsksForNothingAndATakenOneGetsTheFilesThenWritten)
{
	std::vector<std::string> offered;
	kit::set_drop_target_stand_in([&](const std::vector<std::string>& formats,
			const kit::TakeFiles&) {
		// Refuses without calling the function that fetches the files, so the view is never asked
		// and asked stays 0.
		offered = formats;
		return false;
	});
	Drag();
	ASSERT_TRUE(Pump([&] { return Ended() == 1; }));
	// The format is offered although no file has been written yet.
	EXPECT_EQ(offered, std::vector<std::string>{"text/uri-list"});
	{
		std::lock_guard lock(dragger->mutex);
		EXPECT_EQ(dragger->asked, 0);
		EXPECT_FALSE(dragger->accepted);
	}
	EXPECT_FALSE(std::filesystem::exists(folder / "one.txt"));

	bool existedBefore = true;
	std::vector<std::string> taken;
	kit::set_drop_target_stand_in([&](const std::vector<std::string>&,
			const kit::TakeFiles& take) {
		// Read before take(), to show that the files are written on demand and not when the drag
		// starts.
		existedBefore = std::filesystem::exists(folder / "one.txt");
		// Comes back with the paths the view handed to ProvideDraggedFiles.
		taken = take();
		// Asked again, the list is what came the first time: the view is not asked twice.
		taken = take();
		return true;
	});
	Drag();
	// The refused drag already counted 1.
	ASSERT_TRUE(Pump([&] { return Ended() == 2; }));
	EXPECT_FALSE(existedBefore);
	EXPECT_EQ(taken, (std::vector<std::string>{folder / "one.txt", folder / "dir"}));
	EXPECT_EQ(ReadFile(folder / "one.txt"), "one");
	EXPECT_EQ(ReadFile(folder / "dir/two.txt"), "two");
	std::lock_guard lock(dragger->mutex);
	// Over both drags: 0 for the refused one and 1 for the taken one, despite two calls of take().
	EXPECT_EQ(dragger->asked, 1);
	EXPECT_TRUE(dragger->accepted);
}
