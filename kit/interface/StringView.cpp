#include "kit/interface/StringView.h"

#include <cmath>

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags), fText(text)
{
}

BStringView::~BStringView() = default;

void BStringView::AttachedToWindow()
{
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
	float width = StringWidth(fText.String());
	float x = bounds.left;
	if (fAlignment == B_ALIGN_RIGHT)
		x = bounds.right - width;
	else if (fAlignment == B_ALIGN_CENTER)
		x = bounds.left + std::floor((bounds.Width() - width) / 2);
	float y = bounds.top + std::floor((bounds.Height() + 1 - (fh.ascent + fh.descent)) / 2 + fh.ascent);
	DrawString(fText.String(), BPoint(x, y));
}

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

void BStringView::SetAlignment(alignment flag)
{
	fAlignment = flag;
	Invalidate();
}
