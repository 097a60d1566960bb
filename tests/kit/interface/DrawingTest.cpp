/*
 * Checks what views draw, how text is measured and broken into lines, and how bitmaps and the
 * colour palette behave, by reading recorded drawing calls instead of pixels. Views draw on their
 * window's thread; a test waits for the desktop to fall idle, then reads the display list from the
 * desktop or from the headless server. Once a window is shown, the tests change its views with the
 * window locked, and unlock before waiting so that its thread can run. The palette and bitmap
 * tests at the end of the drawing group need no window.
 */
#include <gtest/gtest.h>

#include "InterfaceTestSupport.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/Screen.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextView.h"
#include "kit/server/HeadlessServer.h"

namespace {

using kit::DrawOpKind;

// Draws one of each kind of call, changing colours and modes between them.
class Painter final : public BView {
public:
	// The bitmap is borrowed and must outlive the view. The tests declare it before the window, so
	// it is destroyed after the window has quit.
	explicit Painter(const BBitmap* bitmap)
		: BView(BRect(0, 0, 99, 99), "painter", B_FOLLOW_NONE, B_WILL_DRAW), fBitmap(bitmap) {}

	void Draw(BRect) override
	{
		draws++;
		SetHighColor(255, 0, 0);
		StrokeLine(BPoint(0, 0), BPoint(10, 0));
		SetLowColor(0, 0, 255);
		FillRect(BRect(1, 2, 3, 4), B_SOLID_LOW);
		SetDrawingMode(B_OP_OVER);
		DrawBitmap(fBitmap, BPoint(5, 6));
		SetDrawingMode(B_OP_BLEND);
		SetHighColor(0, 128, 0);
		DrawString("Extract", BPoint(6, 47));
		// Puts the mode back to copying for the line array and for the next Draw, whose first line
		// is expected in B_OP_COPY.
		SetDrawingMode(B_OP_COPY);
		// Lines between Begin and End are gathered into one operation and bring their own colours.
		// The high colour stays green, which the StrokeRect below then uses.
		BeginLineArray(2);
		AddLine(BPoint(0, 1), BPoint(0, 49), make_color(96, 96, 96));
		AddLine(BPoint(51, 2), BPoint(51, 50), make_color(255, 255, 255));
		EndLineArray();
		StrokeRect(BRect(0, 0, 51, 51));
	}

	// Atomic because Draw counts on the window's thread while the test reads from its own.
	std::atomic<int32> draws{0};

private:
	const BBitmap* fBitmap;
};

TEST(Drawing, CallsAreRecordedInOrderWithTheColoursAndModesInForce)
{
	kit::testing::Desktop desktop;
	BBitmap bitmap(BRect(0, 0, 31, 31), B_CMAP8);
	test::WindowPtr window(new BWindow(BRect(0, 0, 199, 199), "Drawing", B_TITLED_WINDOW, 0));
	auto* view = new Painter(&bitmap);
	window->AddChild(view);
	window->Show();
	ASSERT_TRUE(desktop.WaitIdle());

	kit::DisplayList list = desktop.DisplayListOf(view);
	// Six drawing calls give six operations: setting a colour or mode adds none, and the two lines
	// of the array count as one.
	ASSERT_EQ(list.ops.size(), 6u);
	EXPECT_EQ(list.ops[0].kind, DrawOpKind::StrokeLine);
	EXPECT_EQ(list.ops[0].color, make_color(255, 0, 0));
	EXPECT_EQ(list.ops[0].mode, B_OP_COPY);
	EXPECT_EQ(list.ops[0].points[1], BPoint(10, 0));

	EXPECT_EQ(list.ops[1].kind, DrawOpKind::FillRect);
	EXPECT_EQ(list.ops[1].color, make_color(0, 0, 255));  // the low colour, by the pattern
	EXPECT_EQ(list.ops[1].rect, BRect(1, 2, 3, 4));

	EXPECT_EQ(list.ops[2].kind, DrawOpKind::DrawBitmap);
	EXPECT_EQ(list.ops[2].mode, B_OP_OVER);
	EXPECT_EQ(list.ops[2].bitmap, bitmap.ServerToken());
	// Edges are inclusive: a bitmap of 32 by 32 placed at (5, 6) ends at 5 + 31 = 36 and 6 + 31 =
	// 37.
	EXPECT_EQ(list.ops[2].rect, BRect(5, 6, 36, 37));

	EXPECT_EQ(list.ops[3].kind, DrawOpKind::DrawString);
	EXPECT_EQ(list.ops[3].mode, B_OP_BLEND);
	EXPECT_EQ(list.ops[3].color, make_color(0, 128, 0));
	EXPECT_EQ(list.ops[3].text, "Extract");
	EXPECT_EQ(list.ops[3].points[0], BPoint(6, 47));
	// The operation holds an index into the list's font table, so a negative one must stop the
	// test before it is used below.
	ASSERT_GE(list.ops[3].font, 0);
	EXPECT_EQ(list.fonts[size_t(list.ops[3].font)], be_plain_font->Description());

	EXPECT_EQ(list.ops[4].kind, DrawOpKind::LineArray);
	ASSERT_EQ(list.ops[4].lines.size(), 2u);
	EXPECT_EQ(list.ops[4].lines[1].color, make_color(255, 255, 255));
	EXPECT_EQ(list.ops[4].mode, B_OP_COPY);

	EXPECT_EQ(list.ops[5].kind, DrawOpKind::StrokeRect);
	EXPECT_EQ(list.ops[5].color, make_color(0, 128, 0));

	// The server holds the same list.
	auto* server = dynamic_cast<kit::HeadlessServer*>(kit::installed_display_server());
	ASSERT_NE(server, nullptr);
	auto held = server->ViewList(window->Token(), view->Token());
	ASSERT_NE(held, nullptr);
	EXPECT_EQ(held->ops.size(), 6u);
}

TEST(Drawing, BitmapsTravelToTheServerOnceUntilTheirBitsChange)
{
	kit::testing::Desktop desktop;
	auto* server = dynamic_cast<kit::HeadlessServer*>(kit::installed_display_server());
	ASSERT_NE(server, nullptr);
	BBitmap bitmap(BRect(0, 0, 31, 31), B_CMAP8);
	test::WindowPtr window(new BWindow(BRect(0, 0, 199, 199), "Uploads", B_TITLED_WINDOW, 0));
	auto* view = new Painter(&bitmap);
	window->AddChild(view);
	window->Show();
	ASSERT_TRUE(desktop.WaitIdle());
	for (int i = 0; i < 3; i++) {
		// Each turn waits for its own redraw, so that invalidations cannot merge into one. With
		// the first drawing that makes 1 + 3 = 4 calls of Draw, all served by a single upload.
		ASSERT_TRUE(window->Lock());
		view->Invalidate();
		window->Unlock();
		ASSERT_TRUE(desktop.WaitIdle());
	}
	EXPECT_EQ(view->draws.load(), 4);
	EXPECT_EQ(server->BitmapUploads(bitmap.ServerToken()), 1);

	ASSERT_TRUE(window->Lock());
	// The byte is written straight through the pointer, with no SetBits call. The next drawing
	// must still send the bitmap again, taking the count from 1 to 2.
	static_cast<uint8*>(bitmap.Bits())[0] = 42;
	view->Invalidate();
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(server->BitmapUploads(bitmap.ServerToken()), 2);
}

// Draws a frame directly, outside Draw, as an animation does on each pulse.
class Animation final : public BView {
public:
	Animation() : BView(BRect(0, 5, 31, 36), "Animator", B_FOLLOW_NONE, B_WILL_DRAW | B_PULSE_NEEDED) {}

	void Draw(BRect) override
	{
		// Before the first pulse fShown is -1, so the window's own update records nothing and only
		// the direct drawing from Pulse leaves an operation.
		if (fShown >= 0)
			FillRect(BRect(0, 0, 31, 31));
	}

	void Pulse() override
	{
		fShown++;
		pulses++;
		// The red part numbers the frame: pulse 1 draws with 0, pulse 3 with 2. This lets the test
		// tell which drawing was kept.
		SetHighColor(uint8(fShown), 0, 0);
		Draw(Bounds());
	}

	std::atomic<int32> pulses{0};

private:
	int32 fShown = -1;
};

TEST(Drawing, DrawingOutsideDrawReplacesTheLastDirectLayer)
{
	kit::testing::Desktop desktop;
	test::WindowPtr window(new BWindow(BRect(0, 0, 99, 99), "Pulsing", B_TITLED_WINDOW, 0));
	auto* view = new Animation;
	window->AddChild(view);
	window->SetPulseRate(100);  // raised to the kit's minimum
	EXPECT_EQ(window->PulseRate(), BWindow::kMinPulseRate);
	window->Show();
	// Ten seconds in microseconds. If pulses never come, the loop ends and the assertion below
	// fails instead of the test hanging.
	bigtime_t deadline = system_time() + 10000000;
	while (view->pulses.load() < 3 && system_time() < deadline)
		desktop.WaitIdle();
	ASSERT_GE(view->pulses.load(), 3);
	ASSERT_TRUE(window->Lock());
	// Stops the pulses, and the wait below lets one already under way finish. Otherwise the count
	// and the display list could move on between being read.
	window->SetPulseRate(0);
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	kit::DisplayList list = desktop.DisplayListOf(view);
	// The update drew nothing; only the last direct drawing is kept.
	ASSERT_EQ(list.ops.size(), 1u);
	EXPECT_EQ(list.ops[0].kind, DrawOpKind::FillRect);
	// The count is one ahead of the frame number, so after 3 pulses red is 2. The cast wraps in
	// the same way as the one in Pulse, so a count past 256 still compares equal.
	EXPECT_EQ(list.ops[0].color.red, uint8(view->pulses.load() - 1));
}

TEST(Drawing, NeedsUpdateHoldsOnlyDuringTheWindowsUpdate)
{
	struct Probe final : BView {
		Probe() : BView(BRect(0, 0, 9, 9), "probe", B_FOLLOW_NONE, B_WILL_DRAW) {}
		// Notes, for each call, whether the window counted as updating at that moment.
		void Draw(BRect) override { seen.push_back(Window()->NeedsUpdate()); }
		std::vector<bool> seen;
	};
	kit::testing::Desktop desktop;
	test::WindowPtr window(new BWindow(BRect(0, 0, 99, 99), "Updates", B_TITLED_WINDOW, 0));
	auto* probe = new Probe;
	window->AddChild(probe);
	window->Show();
	ASSERT_TRUE(desktop.WaitIdle());
	ASSERT_TRUE(window->Lock());
	// A direct call from the test's thread, outside any update. It adds the second entry; the
	// first came from the update after Show.
	probe->Draw(probe->Bounds());
	window->Unlock();
	ASSERT_EQ(probe->seen.size(), 2u);
	EXPECT_TRUE(probe->seen[0]);
	EXPECT_FALSE(probe->seen[1]);
}

TEST(Drawing, AnEmptyDrawKeepsTheLastLookOnlyOfAViewTheServerDoesNotErase)
{
	// Draws a square until told to skip.
	struct Skipper final : BView {
		explicit Skipper(rgb_color viewColor)
			: BView(BRect(0, 0, 9, 9), "skipper", B_FOLLOW_NONE, B_WILL_DRAW)
		{
			// A transparent view colour means the server does not erase the view before an update,
			// so what was drawn earlier stays visible.
			SetViewColor(viewColor);
		}
		void Draw(BRect) override
		{
			if (!skip)
				FillRect(Bounds());
		}
		bool skip = false;
	};
	kit::testing::Desktop desktop;
	auto* server = dynamic_cast<kit::HeadlessServer*>(kit::installed_display_server());
	ASSERT_NE(server, nullptr);
	for (bool transparent : {true, false}) {
		SCOPED_TRACE(transparent ? "transparent" : "opaque");
		test::WindowPtr window(new BWindow(BRect(0, 0, 99, 99), "Skips", B_TITLED_WINDOW, 0));
		auto* view = new Skipper(transparent ? B_TRANSPARENT_COLOR : make_color(216, 216, 216));
		window->AddChild(view);
		window->Show();
		ASSERT_TRUE(desktop.WaitIdle());
		ASSERT_TRUE(window->Lock());
		// A plain bool is enough here, because it is changed under the window lock that the
		// window's thread holds while drawing.
		view->skip = true;
		view->Invalidate();
		int32 windowToken = window->Token(), viewToken = view->Token();
		window->Unlock();
		ASSERT_TRUE(desktop.WaitIdle());
		std::shared_ptr<const kit::DisplayList> shown = server->ViewList(windowToken, viewToken);
		ASSERT_NE(shown, nullptr);
		// Without erasing, an empty Draw leaves the old square, so its one operation must stay.
		// With an opaque view colour the square has been erased, and the list must be empty to
		// match. The server and the desktop must agree on this.
		EXPECT_EQ(shown->ops.size(), transparent ? 1u : 0u);
		EXPECT_EQ(desktop.DisplayListOf(view).ops.size(), transparent ? 1u : 0u);
	}
}

TEST(Drawing, StringsMoveThePenByTheirWidth)
{
	kit::testing::Desktop desktop;
	test::WindowPtr window(new BWindow(BRect(0, 0, 99, 99), "Pen", B_TITLED_WINDOW, 0));
	auto* view = new BView(BRect(0, 0, 99, 99), "pen", B_FOLLOW_NONE, B_WILL_DRAW);
	window->AddChild(view);
	// The window is never shown, so its thread does not run and the view is used without a lock.
	// At 6 pixels a character "Add" is 18 wide, which takes the pen from 10 to 28; "ed" then takes
	// it to 40.
	float width = view->StringWidth("Add");
	view->DrawString("Add", BPoint(10, 20));
	EXPECT_EQ(view->PenLocation(), BPoint(10 + width, 20));
	view->DrawString("ed");
	EXPECT_EQ(view->PenLocation(), BPoint(10 + width + view->StringWidth("ed"), 20));
	view->MovePenTo(1, 2);
	EXPECT_EQ(view->PenLocation(), BPoint(1, 2));
	kit::DisplayList list = view->LastDisplayList();
	// Moving the pen records nothing, so only the two strings are listed, and the second starts
	// where the first ended.
	ASSERT_EQ(list.ops.size(), 2u);
	EXPECT_EQ(list.ops[1].points[0], BPoint(10 + width, 20));
}

TEST(Screen, NearestIndexAndColourMapAgree)
{
	BScreen screen;
	const color_map* map = screen.ColorMap();
	// Stops before 255, the transparent entry, which is checked separately below.
	for (int32 i = 0; i < 255; i++) {
		rgb_color c = map->color_list[i];
		// Compares colours, not indices, so the palette may hold the same colour twice without
		// failing.
		EXPECT_EQ(map->color_list[screen.IndexForColor(c)], c) << i;
	}
	EXPECT_EQ(screen.IndexForColor(B_TRANSPARENT_COLOR), B_TRANSPARENT_MAGIC_CMAP8);
	EXPECT_NE(screen.IndexForColor(make_color(255, 0, 255)), B_TRANSPARENT_MAGIC_CMAP8);
	EXPECT_EQ(screen.ColorForIndex(kit::cube_index(5, 0, 0)), make_color(255, 0, 0));
	EXPECT_EQ(screen.ColorForIndex(kit::grey_index(31)), make_color(255, 255, 255));
	// Not a palette colour itself; the nearest entry is pure red.
	EXPECT_EQ(screen.IndexForColor(250, 2, 3), kit::cube_index(5, 0, 0));
	EXPECT_EQ(map->color_list[255].alpha, 0);
}

TEST(Bitmap, KeepsBoundsBitsAndRowsOfFourBytes)
{
	BBitmap cmap(BRect(0, 0, 31, 31), B_CMAP8);
	EXPECT_EQ(cmap.InitCheck(), B_OK);
	EXPECT_EQ(cmap.BytesPerRow(), 32);
	EXPECT_EQ(cmap.BitsLength(), 1024);
	// Bounds from 0 to 14 are 15 pixels of one byte, rounded up to 16. The 32-bit bitmap below
	// needs 16 * 4 = 64 and no padding.
	BBitmap odd(BRect(0, 0, 14, 1), B_CMAP8);
	EXPECT_EQ(odd.BytesPerRow(), 16);
	BBitmap rgb(BRect(0, 0, 15, 15), B_RGB32);
	EXPECT_EQ(rgb.BytesPerRow(), 64);
	uint8 indices[16] = {255, kit::cube_index(5, 0, 0)};
	// Hands over two palette indices to a 32-bit bitmap, so they must be converted. The second
	// one, red, lands at (1, 0).
	rgb.SetBits(indices, 2, 0, B_CMAP8);
	EXPECT_EQ(rgb.ColorAt(1, 0), make_color(255, 0, 0));
	// A right edge of -1 gives a width of 0. The next case would need about 4 billion bytes for
	// one row, beyond an int32.
	EXPECT_EQ(BBitmap(BRect(0, 0, -1, -1), B_CMAP8).InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BBitmap(BRect(0, 0, 1e9, 1e9), B_RGB32).InitCheck(), B_BAD_VALUE);
}

TEST(TextView, WrapsWordsInsideTheTextRectangle)
{
	kit::testing::Desktop desktop;
	// Headless text advances 6 pixels a character: 20 characters fit in 120.
	BTextView view(BRect(0, 0, 119, 39), "_text_", BRect(0, 0, 119, 39), B_FOLLOW_ALL_SIDES);
	view.SetWordWrap(true);
	view.SetText("one two three four five six seven");
	ASSERT_EQ(view.CountLines(), 2);
	// Adding "five" would take the first line to 23 characters, so the break falls after the space
	// at offset 19.
	EXPECT_EQ(view.LineStart(1), 19);  // "one two three four " then "five six seven"
	view.SetWordWrap(false);
	EXPECT_EQ(view.CountLines(), 1);
	view.SetText("a\nb");
	EXPECT_EQ(view.CountLines(), 2);
}

TEST(TextView, CutsAWordWiderThanALineWhereItFitsAfterASlash)
{
	kit::testing::Desktop desktop;
	BTextView view(BRect(0, 0, 119, 39), "_text_", BRect(0, 0, 119, 39), B_FOLLOW_ALL_SIDES);
	view.SetWordWrap(true);
	struct Case {
		const char* text;
		// Byte offsets where the lines begin. In the first case the long word starts a new line at
		// 9 and is cut after "META-INF/maven/" at 24, since "org.example/" would make it 27
		// characters. It is cut again at 36, and "exists" no longer fits behind "pom.properties ",
		// so it begins at 51. In the last case 18 letters and a character of two bytes make 19
		// characters but 20 bytes.
		std::vector<int32> starts;
	} cases[] = {
		// 19 characters to a line: after the last "/" that fits, else where it fits.
		{"The file META-INF/maven/org.example/pom.properties exists", {0, 9, 24, 36, 51}},
		{"abcdefghijklmnopqrstuvwxyz", {0, 19}},
		// A character of two bytes is never cut in its middle.
		{"abcdefghijklmnopqr\xc3\xa9xyz", {0, 20}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		view.SetText(c.text);
		std::vector<int32> starts;
		for (int32 line = 0; line < view.CountLines(); line++)
			starts.push_back(view.LineStart(line));
		EXPECT_EQ(starts, c.starts);
	}
}

TEST(TextView, EditableTextTakesTypedKeys)
{
	kit::testing::Desktop desktop;
	test::WindowPtr window(new BWindow(BRect(0, 0, 199, 99), "Typing", B_TITLED_WINDOW, 0));
	auto* text = new BTextView(BRect(0, 0, 199, 99), "text", BRect(0, 0, 199, 99), B_FOLLOW_ALL);
	window->AddChild(text);
	text->MakeFocus(true);
	window->Show();
	desktop.Type(window.get(), "zipé");
	// One backspace must take away the whole last character, though it is two bytes in UTF-8.
	desktop.TypeKey(window.get(), B_BACKSPACE);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(desktop.Inspect(text).label, "zip");
	ASSERT_TRUE(window->Lock());
	text->MakeEditable(false);
	window->Unlock();
	desktop.Type(window.get(), "x");
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(desktop.Inspect(text).label, "zip");
}

}

TEST(StringView, ShortensAWideTextAtItsEndOrMiddleAndDrawsWhatFits)
{
	kit::testing::Desktop desktop;
	test::WindowPtr window(new BWindow(BRect(0, 0, 399, 99), "Texts", B_TITLED_WINDOW, 0));
	const char* path = "File: /home/ann/documents/letters/2026/a.zip";
	auto* view = new BStringView(BRect(0, 0, 99, 19), "text", path);
	window->AddChild(view);
	window->Show();
	const std::string ellipsis = "\xe2\x80\xa6";
	// The frame runs from 0 to 99 inclusive, so 100 pixels. At 6 pixels a character the 44
	// characters of the path need 264.
	float room = 100;
	window->Lock();
	ASSERT_GT(view->StringWidth(path), room);
	EXPECT_EQ(view->ShownText(), path) << "cut at the edge unless asked otherwise";

	view->SetTruncation(B_TRUNCATE_END);
	std::string end = view->ShownText();
	EXPECT_TRUE(end.ends_with(ellipsis)) << end;
	// Drops the three bytes of the ellipsis and checks that the rest is the beginning of the path;
	// rfind with position 0 can only match at the start.
	EXPECT_EQ(std::string(path).rfind(end.substr(0, end.size() - 3), 0), 0u) << end;
	EXPECT_LE(view->StringWidth(end.c_str()), room);
	// One more character must not fit, so the text is cut no shorter than needed: 16 characters
	// take 96 pixels, 17 would take 102.
	EXPECT_GT(view->StringWidth(end.c_str()) + view->StringWidth("p"), room) << "room is left";

	view->SetTruncation(B_TRUNCATE_MIDDLE);
	std::string middle = view->ShownText();
	size_t cut = middle.find(ellipsis);
	ASSERT_NE(cut, std::string::npos) << middle;
	EXPECT_EQ(std::string(path).rfind(middle.substr(0, cut), 0), 0u) << middle;
	// What follows the ellipsis, three bytes after the cut, must be the end of the path.
	EXPECT_TRUE(std::string(path).ends_with(middle.substr(cut + 3))) << middle;
	EXPECT_LE(view->StringWidth(middle.c_str()), room);
	EXPECT_GT(view->StringWidth(middle.c_str()) + view->StringWidth("p"), room) << "room is left";
	// Truncation changes only what is shown; the full text is kept, so a wider view can show it
	// again.
	EXPECT_STREQ(view->Text(), path);
	window->Unlock();

	// What is drawn is what is shown; a view wide enough shows it all.
	ASSERT_TRUE(desktop.WaitIdle());
	kit::DisplayList list = desktop.DisplayListOf(view);
	ASSERT_EQ(list.ops.size(), 1u);
	EXPECT_EQ(list.ops[0].text, middle);
	window->Lock();
	view->ResizeTo(399, 19);
	EXPECT_EQ(view->ShownText(), path);
	window->Unlock();
}
