/*
 * Shows the manual as wrapped text in a scrolling window. Layout breaks the blocks of kManual into
 * placed lines for the current width, Draw paints those that need it, and UpdateScrollBar fits the
 * bar to the height Layout found. The line height must be known before the first layout, so both
 * wait until the view is attached.
 */
#include "app/HelpWindow.h"

#include <algorithm>
#include <cmath>

#include "data/Manual.h"
#include "kit/interface/Font.h"
#include "kit/interface/ScrollBar.h"
#include "kit/interface/ScrollView.h"

namespace {

constexpr float kMargin = 12;
constexpr float kIndent = 28;   // what a term says, under the term
constexpr float kGap = 7;       // between paragraphs
constexpr float kSectionGap = 14;

const rgb_color kPaper = {255, 255, 255, 255};
const rgb_color kInk = {0, 0, 0, 255};

struct Look {
	bool bold;
	float indent;
	float gapBefore;
};

Look look_of(ManualBlockKind kind)
{
	switch (kind) {
		case kHeading:
			return {true, 0, kSectionGap};
		case kSubheading:
			return {true, kIndent / 2, kGap};
		case kTag:
			return {true, kIndent / 2, kGap};
		case kIndented:
			return {false, kIndent + kIndent / 2, 0};
		case kLine:
			return {false, kIndent / 2, 0};
		default:
			return {false, kIndent / 2, kGap};
	}
}

}

HelpWindow::HelpWindow()
	: BWindow(BRect(120, 90, 679, 609), kName, B_DOCUMENT_WINDOW, 0)
{
	SetShownTitle(kShownTitle);
	SetSizeLimits(240, 4000, 160, 4000);
	BRect frame = Bounds();
	// The scroll view adds its bar beside the view, so the bar's width is taken off first to keep
	// both inside the window.
	frame.right -= B_V_SCROLL_BAR_WIDTH;
	auto* manual = new ManualView(frame);
	auto* scroll = new BScrollView("manual scroll", manual, B_FOLLOW_ALL, 0, false, true,
		B_NO_BORDER);
	AddChild(scroll);
	// Keys reach the view only while it has the focus, so scrolling by keyboard works from the
	// start.
	manual->MakeFocus(true);
}

ManualView::ManualView(BRect frame)
	: BView(frame, "manual", B_FOLLOW_ALL, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE)
{
	SetViewColor(kPaper);
}

void ManualView::AttachedToWindow()
{
	font_height height;
	be_plain_font->GetHeight(&height);
	fLineHeight = std::ceil(height.ascent + height.descent + height.leading) + 2;
	Layout(Bounds().Width());
	UpdateScrollBar();
}

BScrollBar* ManualView::Bar() const
{
	// Null when the view isn't inside a scroll view; callers then leave scrolling alone.
	auto* scroll = dynamic_cast<BScrollView*>(Parent());
	return scroll != nullptr ? scroll->ScrollBar(B_VERTICAL) : nullptr;
}

void ManualView::Layout(float width)
{
	fLaidOutWidth = width;
	fLines.clear();
	font_height height;
	be_plain_font->GetHeight(&height);
	// The first block adds its own gap. Starting at 12 - 14 = -2, a heading's gap of 14 puts it
	// right at the margin of 12.
	float y = kMargin - kSectionGap;
	for (const ManualBlock& block : kManual) {
		Look look = look_of(block.kind);
		const BFont* font = look.bold ? be_bold_font : be_plain_font;
		// At a width of 500, a plain paragraph has 500 - 12 - 14 - 12 = 462 to fill. The least of
		// 40 keeps a very narrow view from leaving no room.
		float room = std::max(40.0f, width - kMargin - look.indent - kMargin);
		y += look.gapBefore;
		// Word by word; a word wider than the room has a line of its own.
		std::string text = block.text;
		size_t start = 0;
		while (start < text.size()) {
			size_t end = start, fits = start;
			while (end < text.size()) {
				size_t next = text.find(' ', end + 1);
				if (next == std::string::npos)
					next = text.size();
				// The first word is taken unmeasured, so each round moves on even when that word
				// is too wide. Later words are measured together with all before them on the line.
				if (fits > start && font->StringWidth(text.c_str() + start, int32(next - start)) > room)
					break;
				fits = end = next;
			}
			// The plain font's ascent places bold lines too, so that all lines keep the same
			// spacing.
			fLines.push_back({text.substr(start, fits - start), kMargin + look.indent,
				y + std::ceil(height.ascent), look.bold});
			y += fLineHeight;
			start = fits;
			// The spaces at the break are dropped, or the next line would begin with them.
			while (start < text.size() && text[start] == ' ')
				start++;
		}
	}
	fHeight = y + kMargin;
}

void ManualView::UpdateScrollBar()
{
	BScrollBar* bar = Bar();
	if (bar == nullptr)
		return;
	// A BRect's height is bottom minus top, one less than the rows it covers.
	float visible = Bounds().Height() + 1;
	// The range ends where the last line reaches the bottom; text that fits whole gives 0 and
	// nothing to scroll.
	bar->SetRange(0, std::max(0.0f, fHeight - visible));
	bar->SetProportion(fHeight > 0 ? std::min(1.0f, visible / fHeight) : 1);
	// A page step is one line less than the view, so a line of the old page stays in sight.
	bar->SetSteps(fLineHeight, std::max(fLineHeight, visible - fLineHeight));
}

void ManualView::FrameResized(float width, float)
{
	// Line breaks depend on the width alone; a new height changes only the bar.
	if (width != fLaidOutWidth) {
		Layout(width);
		Invalidate();
	}
	UpdateScrollBar();
}

void ManualView::Draw(BRect updateRect)
{
	SetHighColor(kInk);
	for (const Line& line : fLines) {
		// A full line height is allowed on both sides of the baseline, so a line partly inside the
		// area is still drawn.
		if (line.baseline + fLineHeight < updateRect.top || line.baseline - fLineHeight
				> updateRect.bottom)
			continue;
		SetFont(line.bold ? be_bold_font : be_plain_font);
		DrawString(line.text.c_str(), BPoint(line.left, line.baseline));
	}
}

void ManualView::MouseDown(BPoint)
{
	MakeFocus(true);
}

void ManualView::KeyDown(const char* bytes, int32 numBytes)
{
	BScrollBar* bar = Bar();
	// Keys sent as several bytes are no scrolling keys and go to the base class.
	if (bar == nullptr || numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	float small = 0, large = 0, minimum = 0, maximum = 0;
	bar->GetSteps(&small, &large);
	bar->GetRange(&minimum, &maximum);
	switch (bytes[0]) {
		case B_UP_ARROW:
			bar->SetValue(bar->Value() - small);
			break;
		case B_DOWN_ARROW:
			bar->SetValue(bar->Value() + small);
			break;
		case B_PAGE_UP:
			bar->SetValue(bar->Value() - large);
			break;
		case B_PAGE_DOWN:
		case B_SPACE:
			bar->SetValue(bar->Value() + large);
			break;
		case B_HOME:
			bar->SetValue(minimum);
			break;
		case B_END:
			bar->SetValue(maximum);
			break;
		default:
			BView::KeyDown(bytes, numBytes);
			break;
	}
}
