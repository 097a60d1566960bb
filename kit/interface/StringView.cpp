/*
 * Draws one line of text, working out the string to show from the view's present width at each
 * draw, so a resize needs no stored state to be updated. ShownText does the shortening, and Draw
 * aligns the result by its own width. The stored text is left whole.
 */
#include "kit/interface/StringView.h"

#include <cmath>
#include <vector>

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags), fText(text)
{
}

BStringView::~BStringView() = default;

void BStringView::AttachedToWindow()
{
	// The colours are copied from the parent at the moment of attaching, so a later change of the
	// parent's colour is not followed.
	if (BView* parent = Parent()) {
		SetViewColor(parent->ViewColor());
		SetLowColor(parent->ViewColor());
	}
	BView::AttachedToWindow();
}

void BStringView::Draw(BRect)
{
	if (fText.IsEmpty())
		return;
	BRect bounds = Bounds();
	font_height fh;
	GetFontHeight(&fh);
	std::string shown = ShownText();
	float width = StringWidth(shown.c_str());
	float x = bounds.left;
	if (fAlignment == B_ALIGN_RIGHT)
		x = bounds.right - width;
	else if (fAlignment == B_ALIGN_CENTER)
		x = bounds.left + std::floor((bounds.Width() - width) / 2);
	// The + 1 turns the height into a count of rows. A height of 19 with ascent 11 and descent 3
	// puts the baseline at 3 + 11 = 14.
	float y = bounds.top + std::floor((bounds.Height() + 1 - (fh.ascent + fh.descent)) / 2 + fh.ascent);
	DrawString(shown.c_str(), BPoint(x, y));
}

// Measures the whole text, not the shortened one, so a truncated view asks for the width it would
// need to show everything.
void BStringView::GetPreferredSize(float* width, float* height)
{
	*width = std::ceil(StringWidth(fText.String()));
	*height = LineHeight();
}

void BStringView::SetText(const char* text)
{
	if (fText == BString(text))
		return;
	fText = text;
	Invalidate();
}

void BStringView::SetTruncation(uint32 mode)
{
	if (mode == fTruncation)
		return;
	fTruncation = mode;
	Invalidate();
}

namespace {

const char kEllipsis[] = "\xe2\x80\xa6";

bool is_continuation(char c)
{
	return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

}

std::string BStringView::ShownText() const
{
	std::string text = fText.String();
	float room = Bounds().Width() + 1;
	if (fTruncation == B_NO_TRUNCATION || StringWidth(text.c_str()) <= room)
		return text;
	std::vector<size_t> starts;
	for (size_t i = 0; i < text.size(); i++) {
		if (!is_continuation(text[i]))
			starts.push_back(i);
	}
	size_t characters = starts.size();
	// The end of the text is added as one more start, so that a tail of no characters is a valid,
	// empty substring.
	starts.push_back(text.size());
	// The most characters kept that still fit with the ellipsis: the first ones for an
	// end cut, half from each end for a middle cut (the start takes the odd one).
	auto shortened = [&](size_t kept) {
		if (fTruncation == B_TRUNCATE_MIDDLE) {
			// With 10 characters and 5 kept, the head is characters 0 to 2 and the tail 8 and 9.
			size_t head = (kept + 1) / 2;
			size_t tail = kept - head;
			return text.substr(0, starts[head]) + kEllipsis
				+ text.substr(starts[characters - tail]);
		}
		return text.substr(0, starts[kept]) + kEllipsis;
	};
	size_t low = 0, high = characters - 1;
	while (low < high) {
		// Rounded up so that low = middle makes progress when the two are neighbours; rounded
		// down, the loop would not end. If not even one character fits, low stays 0 and the
		// ellipsis stands alone.
		size_t middle = (low + high + 1) / 2;
		if (StringWidth(shortened(middle).c_str()) <= room)
			low = middle;
		else
			high = middle - 1;
	}
	return shortened(low);
}

void BStringView::SetAlignment(alignment flag)
{
	fAlignment = flag;
	Invalidate();
}
