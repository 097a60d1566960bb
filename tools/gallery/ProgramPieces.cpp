/*
 * Shows the contents list, the toolbar buttons and the progress window at work on made-up data.
 * Generated listing lines go through the real parser, and each parsed entry becomes a message that
 * the list turns into a row. The progress window is driven by a feeder thread, which shares gRun
 * with the code that starts and stops it. A run starts when the window is shown or its button is
 * pressed, ends by itself or on the stop flag, and is closed by the feeder.
 */
#include "tools/gallery/ProgramPieces.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/ListingParser.h"
#include "dialogs/BTN.h"
#include "dialogs/MiDialog.h"
#include "dialogs/Pictures.h"
#include "kit/app/Message.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/Button.h"
#include "kit/interface/StringView.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "runner/MessageCodes.h"

namespace {

const uint32 kRunProgress = FourCC("gPRG");

// The lines of `unzip -v` for a source tree of a few hundred entries, made up but shaped as
// unzip prints them.
std::vector<std::string> listing_lines()
{
	std::vector<std::string> lines = {
		" Length   Method    Size  Cmpr    Date    Time   CRC-32   Name",
		"--------  ------  ------- ---- ---------- ----- --------  ----",
	};
	const char* folders[] = {"kit/app/", "kit/interface/", "kit/columnlist/", "kit/storage/",
		"archive/", "runner/", "list/", "dialogs/", "dialogs/pictures/", "docs/", "tests/"};
	const char* stems[] = {"Looper", "Message", "Window", "View", "Bitmap", "StatusBar",
		"ListingParser", "ZipMiArch", "HiloHandler", "MiCol", "MiDialog", "BTN", "Palette",
		"Directory", "Entry", "Path", "Roster", "Handler", "Menu", "Alert", "ScrollBar",
		"TextView", "README", "Changes", "Screen", "Font"};
	const char* extensions[] = {".cpp", ".h", ".txt", ".png", ".md"};
	// Packed size is a third of the length plus up to a quarter more, so it stays below the
	// length. With length 1200 and seed 0 the size is 400 and the ratio 100 - 33 = 67%. Folders
	// have length 0, which is tested first to avoid dividing by zero. Days stop at 28 so that
	// every month has them.
	auto add = [&](unsigned length, bool stored, unsigned seed, const std::string& name) {
		unsigned size = stored ? length : length / 3 + seed % (length / 4 + 1);
		unsigned ratio = length == 0 ? 0 : 100 - unsigned(100.0 * size / length);
		char line[4200];
		snprintf(line, sizeof line, "%8u  %s %8u %3u%% 2026-%02u-%02u %02u:%02u %08x  %s", length,
			stored ? "Stored" : "Defl:N", size, ratio, 1 + seed % 12, 1 + seed % 28,
			seed % 24, (seed / 7) % 60, seed * 2654435761u, name.c_str());
		lines.push_back(line);
	};
	// A fixed start makes the listing the same on every run. The unsigned multiplication may wrap,
	// which is well defined and part of the mixing.
	unsigned seed = 17;
	add(0, true, seed, "veskzip-1.0/");
	for (const char* folder : folders) {
		seed = seed * 1103515245u + 12345u;
		add(0, true, seed >> 8, std::string("veskzip-1.0/") + folder);
		for (const char* stem : stems) {
			seed = seed * 1103515245u + 12345u;
			// Leaves out roughly a third of the 11 x 26 possible files, so that the folders differ
			// in content.
			if ((seed >> 16) % 3 == 0)
				continue;
			const char* extension = extensions[(seed >> 12) % 5];
			unsigned length = 200 + (seed >> 10) % 60000;
			// True for ".png" alone among the extensions, so pictures are listed as stored and the
			// rest as deflated.
			bool stored = extension[1] == 'p' && extension[2] == 'n';
			add(length, stored, seed >> 8, std::string("veskzip-1.0/") + folder + stem + extension);
		}
	}
	lines.push_back("--------          -------  ---                            -------");
	return lines;
}

// State shared between the starter, the feeder and the stopper. A null dialog means no progress
// window is open, and a feeder of -1 means there is no thread to wait for. The flag is atomic
// because one thread sets it while another reads it.
struct ProgressRun {
	MiDialog* dialog = nullptr;
	thread_id feeder = -1;
	std::atomic<bool> stop{false};
};

ProgressRun gRun;

// Steps through an extraction as the application would, calling the window's handling
// directly on this thread, and closes it at the end.
status_t feed_progress(void*)
{
	const int32 kFiles = 240;
	for (int32 i = 0; i < kFiles && !gRun.stop.load(); i++) {
		BMessage step(kMsgProgressStep);
		std::string name = "veskzip-1.0/kit/interface/file" + std::to_string(i) + ".cpp";
		step.AddString(kProgressNameField, name.c_str());
		gRun.dialog->MessageReceived(&step);
		// At 60 milliseconds a step the 240 steps last about 14.4 seconds. The flag is read before
		// each step, so a stop takes effect after the current pause at the latest.
		snooze(60000);
	}
	gRun.dialog->Hide();
	// Quit must be called with the window locked, and it destroys the window. The pointer is
	// therefore cleared afterwards, which also lets a new run start.
	gRun.dialog->Lock();
	gRun.dialog->Quit();
	gRun.dialog = nullptr;
	return B_OK;
}

void start_progress_run()
{
	// One run at a time: it returns while a dialog is open, or while the last feeder is still
	// finishing. The zero timeout makes this a question, not a wait.
	if (gRun.dialog != nullptr || (gRun.feeder >= 0 && wait_for_thread_etc(gRun.feeder,
			B_RELATIVE_TIMEOUT, 0, nullptr) == B_TIMED_OUT))
		return;
	// Cleared before the thread exists, or a flag left from an earlier stop would end the new run
	// before its first step.
	gRun.stop.store(false);
	gRun.dialog = new MiDialog("ExtDlg", 240, int32(kProgressTypeExtracting));
	// Started at a third, so that a screenshot shows the bar under way.
	for (int32 i = 0; i < 80; i++) {
		BMessage step(kMsgProgressStep);
		step.AddString(kProgressNameField, "veskzip-1.0/kit/app/Looper.cpp");
		gRun.dialog->MessageReceived(&step);
	}
	// A spawned thread stays suspended until resumed, so the dialog and the feeder's id are both
	// in place before the feeder runs.
	gRun.feeder = spawn_thread(feed_progress, "progress feeder", B_NORMAL_PRIORITY, nullptr);
	resume_thread(gRun.feeder);
}

class PiecesWindow final : public BWindow {
public:
	PiecesWindow(float left, float top)
		: BWindow(BRect(left, top, left + 560, top + 560), "Gallery: the program's pieces",
			B_TITLED_WINDOW, 0)
	{
		BView* back = new BView(Bounds(), "back", B_FOLLOW_ALL, B_WILL_DRAW);
		back->SetViewColor(216, 216, 216);
		AddChild(back);
		AddButtons(back);
		// The list as the main window places it: a MiCol, whose list leaves room below.
		contents = new MiCol(BRect(0, 0, 560, 400));
		contents->MoveTo(0, 200);
		back->AddChild(contents);
		ListingParser parser;
		for (const std::string& line : listing_lines()) {
			// One parser takes the lines in order; those that yield no entry add no row.
			std::optional<ListingEntry> entry = parser.Feed(line);
			if (!entry)
				continue;
			BMessage row(kMsgListingLine);
			// Each field is stored under its index written as text, so the first is named "0".
			for (int i = 0; i < ListingEntry::kFieldCount; i++)
				row.AddString(std::to_string(i).c_str(), std::string(entry->fields[i]).c_str());
			contents->AddCLVItems(contents->listView, &row);
		}
		contents->listView->Select(3, 5);
		back->AddChild(new BButton(BRect(430, 530, 550, 552), "progress", "Progress...",
			new BMessage(kRunProgress)));
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kRunProgress)
			start_progress_run();
		else
			BWindow::MessageReceived(message);
	}

private:
	void AddButtons(BView* back)
	{
		struct Button {
			const char* name;
			const char* label;
			const uint8* picture;
		} buttons[] = {
			{"create", "Create", Create_LData}, {"open", "Open", Abrir_LData},
			{"add", "Add", Add_LData}, {"extract", "Extract", Extract_LData},
			{"close", "Close", Cerrar_LData}, {"show", "Show", Mostrar_LData},
		};
		const char* looks[] = {"normal", "pressed", "disabled"};
		for (int look = 0; look < 3; look++) {
			back->AddChild(new BStringView(BRect(8, 10 + look * 60 + 18, 70, 10 + look * 60 + 34),
				looks[look], looks[look]));
			// Buttons stand 56 apart and looks 60 apart: the last button of the disabled row has
			// its corner at (80 + 5 * 56, 8 + 2 * 60) = (360, 128).
			for (int i = 0; i < 6; i++) {
				// The pictures are kept for the life of the gallery, as the toolbar's are.
				BBitmap* picture = MakePicture(buttons[i].picture, kToolbarPictureSize,
					kToolbarPictureSize);
				auto* button = new BTN(BRect(80 + i * 56, 8 + look * 60, 0, 0),
					(std::string(buttons[i].name) + "_" + looks[look]).c_str(), buttons[i].label,
					picture, new BMessage(FourCC("gNOP")));
				back->AddChild(button);
				if (look == 1)
					button->SetValue(1);
				else if (look == 2)
					button->SetEnabled(false);
			}
		}
	}

	MiCol* contents;
};

}

BWindow* show_program_pieces(float left, float top)
{
	BWindow* window = new PiecesWindow(left, top);
	window->Show();
	start_progress_run();
	return window;
}

void stop_progress_run()
{
	// The flag must be set before the wait, or the wait would last for the rest of the run. When
	// it returns, the feeder has closed the dialog too.
	gRun.stop.store(true);
	if (gRun.feeder >= 0)
		wait_for_thread(gRun.feeder, nullptr);
	// Forgetting the thread makes a second call harmless: it finds nothing to wait for.
	gRun.feeder = -1;
}
