/*
 * Each setter stores its part of the state and invalidates the view, and nothing is laid out until
 * Draw, which measures the four strings afresh. Draw places the two trailing strings from the
 * right edge inwards, gives the left text what remains through Fitted, and hands the bar to the
 * native control drawing as a share of the maximum. The value stays between 0 and the maximum
 * because Update, Reset and SetMaxValue each keep it there.
 */
#include "kit/interface/StatusBar.h"

#include <algorithm>
#include <cmath>
#include <string>

BStatusBar::BStatusBar(BRect frame, const char* name, const char* label,
	const char* trailingLabel)
	: BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	  fLabel(label),
	  fTrailingLabel(trailingLabel)
{
}

BStatusBar::~BStatusBar() = default;

void BStatusBar::Update(float delta, const char* text, const char* trailingText)
{
	// A negative delta moves the bar back. With a value of 90 and a maximum of 100, a delta of 25
	// stops at 100. The clamp needs a maximum of at least 0, which SetMaxValue ensures.
	fValue = std::clamp(fValue + delta, 0.0f, fMax);
	if (text != nullptr)
		fText.SetTo(text);
	if (trailingText != nullptr)
		fTrailingText.SetTo(trailingText);
	Invalidate();
}

// The bar's height and colour survive a reset.
void BStatusBar::Reset(const char* label, const char* trailingLabel)
{
	fLabel.SetTo(label);
	fTrailingLabel.SetTo(trailingLabel);
	fText.SetTo("");
	fTrailingText.SetTo("");
	fValue = 0;
	fMax = 100;
	Invalidate();
}

void BStatusBar::SetMaxValue(float max)
{
	fMax = std::max(max, 0.0f);
	// Lowering the maximum pulls the value down with it; raising it leaves the value alone, so the
	// filled share shrinks.
	fValue = std::min(fValue, fMax);
	Invalidate();
}

void BStatusBar::SetText(const char* text)
{
	fText.SetTo(text);
	Invalidate();
}

void BStatusBar::SetTrailingText(const char* text)
{
	fTrailingText.SetTo(text);
	Invalidate();
}

void BStatusBar::SetBarHeight(float height)
{
	fBarHeight = std::max(height, 1.0f);
	Invalidate();
}

void BStatusBar::SetBarColor(rgb_color color)
{
	fBarColor = color;
	Invalidate();
}

std::string BStatusBar::Fitted(const char* text, float room) const
{
	std::string fitted(text);
	if (StringWidth(fitted.c_str()) <= room)
		return fitted;
	static const char kEllipsis[] = "\xe2\x80\xa6";
	// The ellipsis takes its width out of the room first, so that the cut text and the ellipsis
	// together still fit.
	room -= StringWidth(kEllipsis);
	// Shorter by a character at a time, never inside one.
	while (!fitted.empty() && StringWidth(fitted.c_str()) > room) {
		fitted.pop_back();
		while (!fitted.empty() && (static_cast<unsigned char>(fitted.back()) & 0xc0) == 0x80)
			fitted.pop_back();
		if (!fitted.empty() && static_cast<unsigned char>(fitted.back()) >= 0xc0)
			fitted.pop_back();
	}
	// If the ellipsis alone uses up the room, nothing is shown at all.
	return room > 0 ? fitted + kEllipsis : std::string();
}

BRect BStatusBar::BarFrame() const
{
	float top = LineHeight() + 2;
	BRect bounds = Bounds();
	// Rectangles include their last row, hence the -1: a line height of 14 and a bar height of 16
	// give rows 16 to 31.
	return BRect(bounds.left, bounds.top + top, bounds.right, bounds.top + top + fBarHeight - 1);
}

void BStatusBar::GetPreferredSize(float* width, float* height)
{
	BRect bar = BarFrame();
	if (width != nullptr)
		*width = std::max(Bounds().Width(), StringWidth(fLabel.String())
			+ StringWidth(fText.String()) + StringWidth(fTrailingText.String())
			+ StringWidth(fTrailingLabel.String()) + 20);
	if (height != nullptr)
		*height = bar.bottom - Bounds().top;
}

void BStatusBar::Draw(BRect)
{
	BRect bounds = Bounds();
	font_height fh;
	GetFontHeight(&fh);
	float baseline = bounds.top + std::ceil(fh.ascent);
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
	float x = bounds.left;
	if (!fLabel.IsEmpty()) {
		DrawString(fLabel.String(), BPoint(x, baseline));
		x += StringWidth(fLabel.String()) + StringWidth(" ");
	}
	// The trailing texts take their room at the right first.
	float trailingLabelX = bounds.right - StringWidth(fTrailingLabel.String());
	// From here on this is the limit for the text at the left; a gap is set aside just for the
	// trailing strings that are present.
	float right = trailingLabelX - (fTrailingLabel.IsEmpty() ? 0 : StringWidth(" "));
	float trailingTextX = right - StringWidth(fTrailingText.String());
	if (!fTrailingText.IsEmpty())
		right = trailingTextX - StringWidth(" ");
	// A long text (a file's path, say) is cut short rather than run under the trailing one.
	if (!fText.IsEmpty()) {
		std::string shown = Fitted(fText.String(), right - x);
		DrawString(shown.c_str(), BPoint(x, baseline));
	}
	if (!fTrailingLabel.IsEmpty())
		DrawString(fTrailingLabel.String(), BPoint(trailingLabelX, baseline));
	if (!fTrailingText.IsEmpty())
		DrawString(fTrailingText.String(), BPoint(trailingTextX, baseline));

	// The style's bar counts in whole steps; ten thousand keep any maximum smooth.
	kit::NativeControl control;
	control.kind = kit::ControlKind::ProgressBar;
	control.minimum = 0;
	control.maximum = 10000;
	// A maximum of 0 shows an empty bar instead of dividing by zero. A value of 25 out of 40
	// becomes 6250 steps.
	control.value = fMax > 0 ? int32(std::lround(10000.0 * fValue / fMax)) : 0;
	control.color = fBarColor;
	control.thickness = fBarHeight;
	DrawNativeControl(control, BarFrame());
}
