// Recording and replaying the drawing of a full list: 60 rows of 9 short strings, each row
// on its own background. Prints milliseconds per frame for recording (Draw into a display
// list, sent to the server) and for replaying it with QPainter, with the Qt backend (off
// screen when there is no display) and, for recording, with the headless metrics too.

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/server/QtReplay.h"
#include "kit/server/QtServer.h"
#include "kit/server/QtWindow.h"

namespace {

constexpr int kRows = 60;
constexpr int kColumns = 9;
constexpr int kFrames = 300;
constexpr float kRowHeight = 16;

const char* const kCells[kColumns] = {"unzip_entry_042.txt", "12 345", "Defl:N", "4 096", "67%",
	"12-22-2026", "03:14", "3f2a9c1b", "docs/"};
const float kColumnLeft[kColumns] = {4, 150, 210, 270, 330, 370, 450, 500, 570};

class ListLike final : public BView {
public:
	ListLike() : BView(BRect(0, 0, 639, kRows * kRowHeight - 1), "rows", B_FOLLOW_ALL, B_WILL_DRAW) {}

	void Draw(BRect) override
	{
		for (int row = 0; row < kRows; row++) {
			float top = row * kRowHeight;
			SetHighColor(row % 2 ? make_color(255, 255, 255) : make_color(240, 240, 248));
			FillRect(BRect(0, top, 639, top + kRowHeight - 1));
			SetHighColor(0, 0, 0);
			for (int column = 0; column < kColumns; column++)
				DrawString(kCells[column], BPoint(kColumnLeft[column], top + 12));
		}
	}
};

constexpr int kRounds = 6;

// The best of several rounds, so that other work on the machine weighs less.
template <class Frame>
double best_milliseconds_per_frame(Frame&& frame)
{
	double best = 1e9;
	for (int round = 0; round < kRounds; round++) {
		auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < kFrames / kRounds; i++)
			frame(round * (kFrames / kRounds) + i);
		auto total = std::chrono::steady_clock::now() - start;
		best = std::min(best, std::chrono::duration<double, std::milli>(total).count() / (kFrames / kRounds));
	}
	return best;
}

double time_recording(BWindow* window, ListLike* view, kit::DisplayServer* server)
{
	window->Lock();
	view->RunDraw();  // warm the font caches
	double result = best_milliseconds_per_frame([&](int) { view->RunDraw(); });
	window->Unlock();
	server->ProcessEvents(0);
	return result;
}

}

int main(int argc, char** argv)
{
	if (getenv("DISPLAY") == nullptr && getenv("QT_QPA_PLATFORM") == nullptr)
		setenv("QT_QPA_PLATFORM", "offscreen", 1);
	setenv("KIT_BACKEND", "qt", 1);
	auto* server = dynamic_cast<kit::qt::QtServer*>(kit::start_display_server(&argc, argv));
	if (server == nullptr)
		return 1;

	auto* window = new BWindow(BRect(20, 20, 659, 20 + kRows * kRowHeight - 1), "Bench",
		B_TITLED_WINDOW, 0);
	auto* view = new ListLike;
	window->AddChild(view);
	window->Show();
	server->ProcessEvents(0);

	double recordQt = time_recording(window, view, server);
	window->Lock();
	kit::DisplayList list = view->LastDisplayList();
	window->Unlock();

	QImage canvas(640, kRows * int(kRowHeight), QImage::Format_ARGB32_Premultiplied);
	auto lookup = [server](int32 token) { return server->Bitmap(token); };
	double replayFirst = best_milliseconds_per_frame([&](int) {
		QPainter painter(&canvas);
		kit::qt::replay(painter, list, lookup, nullptr);
	});

	// A fresh list each frame whose strings are those of the last one (rows re-recorded).
	std::vector<kit::DisplayList> copies(kFrames, list);
	kit::qt::TextCache cache;
	{
		QPainter painter(&canvas);
		kit::qt::replay(painter, list, lookup, nullptr, &cache);
	}
	double replayRerecorded = best_milliseconds_per_frame([&](int i) {
		QPainter painter(&canvas);
		kit::qt::replay(painter, copies[size_t(i)], lookup, nullptr, &cache);
	});
	double replay = best_milliseconds_per_frame([&](int) {
		QPainter painter(&canvas);
		kit::qt::replay(painter, list, lookup, nullptr, &cache);
	});

	server->ProcessEvents(0);
	QWidget* widget = server->WindowFor(window->Token());
	double repaint = widget == nullptr ? 0 : best_milliseconds_per_frame([&](int) { widget->grab(); });

	kit::FontDescription font = be_plain_font->Description();
	printf("list of %d rows x %d strings (%zu ops), font %s %.0f px, %d frames\n", kRows, kColumns,
		list.ops.size(), font.family.c_str(), font.size, kFrames);
	printf("record (Draw into a display list, sent): %.3f ms/frame\n", recordQt);
	printf("replay, every string new (QPainter, no layout cache): %.3f ms/frame\n", replayFirst);
	printf("replay, a new list of the strings on show:          %.3f ms/frame\n", replayRerecorded);
	printf("replay, the same list again:                        %.3f ms/frame\n", replay);
	printf("window repaint (grab of the Qt window):  %.3f ms/frame\n", repaint);

	window->Lock();
	window->Quit();
	server->ProcessEvents(0);
	return 0;
}
