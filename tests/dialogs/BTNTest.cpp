// The toolbar button, in a window driven headless as a user would.

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dialogs/BTN.h"
#include "dialogs/Pictures.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/Window.h"
#include "kit/server/DisplayServer.h"
#include "kit/server/HeadlessServer.h"
#include "kit/testing/Desktop.h"

namespace {

using kit::DisplayList;
using kit::DrawOp;
using kit::DrawOpKind;
using kit::testing::Desktop;

// Drives one button in a headless window and checks what comes out: the drawing operations, the
// derived bitmaps and the messages sent. State changes go in under the window lock or as simulated
// mouse events, WaitIdle then lets the window's thread finish, and only after that are display
// lists and counts read. The fixture's picture, window and button serve the windowed cases, while
// the colour and picture-table cases do without a window.
const uint32 kCommand = FourCC("crfl");

class ButtonWindow final : public BWindow {
public:
	ButtonWindow() : BWindow(BRect(50, 50, 449, 149), "Buttons", B_TITLED_WINDOW, 0) {}
	// Runs on the window's own thread while the test reads the counts from another, hence the
	// mutex. The base class is not called, so a message that arrives here ends with being counted.
	void MessageReceived(BMessage* message) override
	{
		std::lock_guard lock(mutex);
		counts[message->what]++;
	}
	int32 Count(uint32 what)
	{
		std::lock_guard lock(mutex);
		// A code that never arrived gives 0, because operator[] inserts a zero entry. That makes
		// even this read a write to the map, so it needs the lock too.
		return counts[what];
	}
	std::mutex mutex;
	std::map<uint32, int32> counts;
};

class BTNTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The button gets a raw pointer to this bitmap, so the fixture keeps ownership.
		picture.reset(MakePicture(Create_LData, 32, 32));
		window = new ButtonWindow;
		// The 10 by 10 rectangle only places the button. A 32 pixel picture has bounds 0 to 31,
		// and 31 + 20 gives 51, so the frame ends at 10 + 51 = 61.
		button = new BTN(BRect(10, 10, 20, 20), "_create_", "Create", picture.get(),
			new BMessage(kCommand));
		window->AddChild(button);
		window->Show();
		ASSERT_NE(desktop.WaitForWindow("Buttons"), nullptr);
		ASSERT_TRUE(desktop.WaitIdle());
	}

	// Quit must be called with the window locked. It deletes the window together with its child,
	// so button dangles afterwards. googletest runs this even when an ASSERT in SetUp failed, by
	// which time the window has been made.
	void TearDown() override
	{
		window->Lock();
		window->Quit();
	}

	DisplayList Drawn() { return desktop.DisplayListOf(button); }

	// What the display server holds for the button, which is what it shows.
	std::shared_ptr<const DisplayList> Shown()
	{
		auto* server = dynamic_cast<kit::HeadlessServer*>(kit::installed_display_server());
		if (server == nullptr)
			return nullptr;
		// The tokens are read under the lock because the window's thread is running by now.
		window->Lock();
		int32 windowToken = window->Token(), viewToken = button->Token();
		window->Unlock();
		return server->ViewList(windowToken, viewToken);
	}

	// Gives the first operation of that kind, or null. The pointer reaches into the list passed
	// in, so the caller must keep that list in a variable while using the result.
	static const DrawOp* Find(const DisplayList& list, DrawOpKind kind)
	{
		for (const DrawOp& op : list.ops) {
			if (op.kind == kind)
				return &op;
		}
		return nullptr;
	}

	// Declared first and therefore destroyed last, after the picture.
	Desktop desktop;
	std::unique_ptr<BBitmap> picture;
	ButtonWindow* window = nullptr;
	BTN* button = nullptr;
};

// A small picture whose top-left pixel (white) is not the transparent index.
struct Pixel {
	// The index put into the source picture; the other two are the indices expected in the derived
	// pictures.
	uint8 index;
	uint8 pressed;
	uint8 disabled;
};
// Read as two rows of four. In the sixth entry, with cube steps of 51, the colour 102, 204, 51
// less 25 is 77, 179, 26: each component is 25 away from its old step and 26 from the one below,
// so the nearest index stays the same. Its green, 204, is step 4, which gives the grey of 4, 4, 4.
const Pixel kPixels[] = {
	{31, 31, 31},                  // the background: copied
	{3, 0, 3},                     // grey 25: 25 becomes 0
	{4, 1, 4},                     // grey 33: 8, the darkest grey but black
	{kit::cube_index(1, 1, 1), 3, kit::cube_index(1, 1, 1)},  // 51 becomes 26, nearest grey 25
	{255, kit::cube_index(5, 0, 5), 0},  // transparent, but not the background here
	{kit::cube_index(2, 4, 1), kit::cube_index(2, 4, 1), kit::cube_index(4, 4, 4)},  // grey of green
	{31, 31, 31},
	{0, 0, 0},
};

}

TEST(BTNColours, PressedLowersEachComponentBy25AndDisabledTakesTheGreen)
{
	// The subtraction stops at zero instead of wrapping round the byte: 26 becomes 1, 25 becomes
	// 0, and so do 24 and 0. The fourth component, 7, passes through unchanged.
	struct Case {
		rgb_color in;
		rgb_color pressed;
	} cases[] = {
		{make_color(25, 26, 255, 7), make_color(0, 1, 230, 7)},
		{make_color(0, 24, 100), make_color(0, 0, 75)},
	};
	for (const Case& c : cases)
		EXPECT_EQ(BTN::PressedColor(c.in), c.pressed);
	// Red 10 and blue 30 have no influence; green 200 fills all three and the fourth component is
	// kept.
	EXPECT_EQ(BTN::DisabledColor(make_color(10, 200, 30, 9)), make_color(200, 200, 200, 9));
}

TEST(BTNPictures, DerivedOnceFromTheTopLeftPixelOnward)
{
	Desktop desktop;
	// Edges are inclusive, so this is 4 pixels wide and 2 high.
	auto icon = std::make_unique<BBitmap>(BRect(0, 0, 3, 1), B_CMAP8);
	auto* bits = static_cast<uint8*>(icon->Bits());
	// A row in memory may be longer than its 4 pixels, so each pixel is addressed through
	// BytesPerRow: i = 5 is row 1, column 1.
	for (int32 i = 0; i < 8; i++)
		bits[(i / 4) * icon->BytesPerRow() + i % 4] = kPixels[i].index;
	BTN button(BRect(0, 0, 0, 0), "small", "x", icon.get(), new BMessage(kCommand));
	const auto* pressed = static_cast<const uint8*>(button.PressedIcon()->Bits());
	const auto* disabled = static_cast<const uint8*>(button.DisabledIcon()->Bits());
	for (int32 i = 0; i < 8; i++) {
		int32 at = (i / 4) * icon->BytesPerRow() + i % 4;
		EXPECT_EQ(pressed[at], kPixels[i].pressed) << "pixel " << i;
		EXPECT_EQ(disabled[at], kPixels[i].disabled) << "pixel " << i;
	}
	EXPECT_EQ(button.PressedIcon()->Bounds(), icon->Bounds());
	// Changing the picture afterwards changes neither.
	bits[1] = 0;
	EXPECT_EQ(pressed[1], 0);
	EXPECT_EQ(button.DisabledIcon()->ColorSpace(), B_CMAP8);
	// The size follows the picture: ten margins wide and five high beyond it.
	EXPECT_EQ(button.Bounds(), BRect(0, 0, 20 + 3, 20 + 1));
}

TEST_F(BTNTest, IsFiftyOneSquareAndCentresTheLabelByNinths)
{
	EXPECT_EQ(desktop.Inspect(button).frame, BRect(10, 10, 61, 61));
	// The label the kit reports is a single space; the visible text has to be looked for among the
	// drawn strings.
	EXPECT_EQ(desktop.Inspect(button).label, " ");
	// The places follow whole-number division: the text counts as w = letters * 51 / 9 wide and
	// starts at (51 - w) / 2. "Extract" has 7 letters, so w is 39 and x is 12 / 2 = 6. Eleven
	// letters give w = 62, and -11 / 2 is cut toward zero to -5, so the text begins left of the
	// button.
	struct Case {
		const char* label;
		float x;
	} cases[] = {
		{"Create", 8}, {"Open", 14}, {"Add", 17}, {"Extract", 6}, {"Close", 11}, {"Show", 14},
		{"ninechars", 0}, {"eleven char", -5},
	};
	for (const Case& c : cases) {
		// The window is already running, so its children may only be changed under its lock.
		window->Lock();
		auto* other = new BTN(BRect(100, 10, 0, 0), "other", c.label, picture.get(),
			new BMessage(kCommand));
		window->AddChild(other);
		window->Unlock();
		ASSERT_TRUE(desktop.WaitIdle());
		DisplayList drawn = desktop.DisplayListOf(other);
		const DrawOp* text = Find(drawn, DrawOpKind::DrawString);
		ASSERT_NE(text, nullptr) << c.label;
		EXPECT_EQ(text->text, c.label);
		EXPECT_EQ(text->points[0], BPoint(c.x, 47)) << c.label;
		window->Lock();
		// Detaching comes before deleting, as the window owns its children while they are
		// attached.
		other->RemoveSelf();
		delete other;
		window->Unlock();
	}
}

TEST_F(BTNTest, ThreeLooksAndTheEtchedFrame)
{
	struct Look {
		const char* name;
		bool press;
		bool disable;
		rgb_color background;
		const BBitmap* picture;
		BPoint at;
		// Pressing moves the picture and the label one pixel right and down: 12, 4 becomes 13, 5
		// and 8, 47 becomes 9, 48.
		drawing_mode mode;
		BPoint label;
		size_t lines;
	};
	const Look looks[] = {
		{"normal", false, false, make_color(232, 232, 232, 0), picture.get(), BPoint(12, 4), B_OP_OVER, BPoint(8, 47), 8},
		{"pressed", true, false, make_color(200, 200, 200, 0), button->PressedIcon(), BPoint(13, 5), B_OP_OVER, BPoint(9, 48), 6},
		{"disabled", false, true, make_color(232, 232, 232, 0), button->DisabledIcon(), BPoint(12, 4), B_OP_BLEND, BPoint(8, 47), 8},
		// Pressed and disabled at once: the pressed look.
		{"pressed and disabled", true, true, make_color(200, 200, 200, 0), button->PressedIcon(), BPoint(13, 5), B_OP_OVER, BPoint(9, 48), 6},
	};
	for (const Look& look : looks) {
		SCOPED_TRACE(look.name);
		window->Lock();
		// Both properties are set on each round, so nothing is left over from the look before.
		button->SetEnabled(!look.disable);
		button->SetValue(look.press ? 1 : 0);
		// The lock is let go before waiting, since the window's thread needs it to paint.
		window->Unlock();
		ASSERT_TRUE(desktop.WaitIdle());
		DisplayList list = Drawn();
		const DrawOp* fill = Find(list, DrawOpKind::FillRect);
		ASSERT_NE(fill, nullptr);
		EXPECT_EQ(fill->rect, BRect(0, 0, 51, 51));
		EXPECT_EQ(fill->color, look.background);
		EXPECT_EQ(fill->mode, B_OP_COPY);
		const DrawOp* bitmap = Find(list, DrawOpKind::DrawBitmap);
		ASSERT_NE(bitmap, nullptr);
		// The server token tells which of the three bitmaps was drawn, without comparing pixels.
		EXPECT_EQ(bitmap->bitmap, look.picture->ServerToken());
		EXPECT_EQ(bitmap->rect.LeftTop(), look.at);
		EXPECT_EQ(bitmap->mode, look.mode);
		const DrawOp* text = Find(list, DrawOpKind::DrawString);
		ASSERT_NE(text, nullptr);
		EXPECT_EQ(text->points[0], look.label);
		EXPECT_EQ(text->color, make_color(0, 0, 0));
		// Blending belongs to the disabled look alone. With both states set the pressed look wins,
		// and label and frame are copied.
		EXPECT_EQ(text->mode, look.disable && !look.press ? B_OP_BLEND : B_OP_COPY);
		const DrawOp* frame = Find(list, DrawOpKind::LineArray);
		ASSERT_NE(frame, nullptr);
		EXPECT_EQ(frame->lines.size(), look.lines);
		EXPECT_EQ(frame->mode, text->mode);
	}
	// The normal frame, line by line.
	window->Lock();
	button->SetEnabled(true);
	button->SetValue(0);
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	DisplayList normal = Drawn();
	const DrawOp* frame = Find(normal, DrawOpKind::LineArray);
	ASSERT_NE(frame, nullptr);
	const rgb_color shade = make_color(147, 147, 147, 0), white = make_color(255, 255, 255, 0);
	// A grey outline on 0 and 50, and the same outline in white one pixel further right and down,
	// on 1 and 51. The loop compares by position, so the drawing order matters as well as the
	// lines.
	const kit::LineSegment expected[] = {
		{BPoint(0, 1), BPoint(0, 49), shade}, {BPoint(1, 0), BPoint(49, 0), shade},
		{BPoint(50, 1), BPoint(50, 49), shade}, {BPoint(1, 50), BPoint(49, 50), shade},
		{BPoint(1, 2), BPoint(1, 49), white}, {BPoint(2, 1), BPoint(49, 1), white},
		{BPoint(51, 2), BPoint(51, 50), white}, {BPoint(2, 51), BPoint(50, 51), white},
	};
	// Fatal on purpose: the loop below indexes eight lines.
	ASSERT_EQ(frame->lines.size(), 8u);
	for (size_t i = 0; i < 8; i++) {
		EXPECT_EQ(frame->lines[i].from, expected[i].from) << i;
		EXPECT_EQ(frame->lines[i].to, expected[i].to) << i;
		EXPECT_EQ(frame->lines[i].color, expected[i].color) << i;
	}
}

TEST_F(BTNTest, AClickSendsOnceAndADisabledButtonNothing)
{
	desktop.MouseDown(button, BPoint(20, 20));
	ASSERT_TRUE(desktop.WaitIdle());
	// Pressing alone changes the value and the look; the message is counted after the release.
	EXPECT_EQ(desktop.Inspect(button).value, 1);
	DisplayList pressed = Drawn();
	ASSERT_NE(Find(pressed, DrawOpKind::DrawBitmap), nullptr);
	EXPECT_EQ(Find(pressed, DrawOpKind::DrawBitmap)->bitmap, button->PressedIcon()->ServerToken());
	desktop.MouseUp(button, BPoint(20, 20));
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(window->Count(kCommand), 1);
	EXPECT_EQ(desktop.Inspect(button).value, 0);
	window->Lock();
	button->SetEnabled(false);
	window->Unlock();
	desktop.Click(button);
	ASSERT_TRUE(desktop.WaitIdle());
	// Counts add up over the whole test, so a total still at 1 means the click on the disabled
	// button sent nothing.
	EXPECT_EQ(window->Count(kCommand), 1);
}

TEST_F(BTNTest, ASkippedPaintLeavesTheLastLookOnScreen)
{
	DisplayList before = Drawn();
	ASSERT_FALSE(before.ops.empty());
	// Holding this pointer keeps the old list alive, so a new list cannot turn up at the same
	// address and pass for it.
	std::shared_ptr<const DisplayList> shownBefore = Shown();
	ASSERT_NE(shownBefore, nullptr);
	ASSERT_FALSE(shownBefore->ops.empty());
	// The pointer comes and goes: the button repaints, and skips, since nothing changed.
	desktop.MouseMove(button, BPoint(20, 20));
	ASSERT_TRUE(desktop.WaitIdle());
	// The point is well outside the button, whose frame ends at 61, 61.
	desktop.MouseMoveAt(window, BPoint(300, 80), 0);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(Drawn().ops.size(), before.ops.size());
	// Compares the pointers, not the contents: a fresh list with equal operations would fail here.
	EXPECT_EQ(Shown(), shownBefore);  // the server still holds, and shows, the same list
	// An update of the whole window (shown again, say) paints it anew, the same.
	window->Lock();
	window->Hide();
	window->Show();
	button->Invalidate();
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	ASSERT_NE(Shown(), nullptr);
	// Only the number of operations is compared, because a new paint may bring a new list.
	EXPECT_EQ(Shown()->ops.size(), before.ops.size());
}
