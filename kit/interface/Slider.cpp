/*
 * A horizontal slider whose value stays within its limits. BarFrame and ThumbFrame derive the
 * geometry from the bounds, the label and the hash marks, and both drawing and pointer handling
 * rely on them, so what is drawn and what is hit agree. Pointer and key input goes through
 * UserChangedValue, which sends the modification message at each change; the control's own message
 * follows once, at the release or after the key, if the value really changed.
 */
#include "kit/interface/Slider.h"

#include <algorithm>
#include <cmath>

#include "kit/interface/Window.h"

namespace {

// Half the thumb's width: the bar is inset by it so that the thumb stays inside the view.
const float kThumbHalf = 6;
const float kThumbHeight = 12;
const float kHashMarkSpace = 6;
const rgb_color kBarBackground = {200, 200, 200, 255};
const rgb_color kBarShadow = {120, 120, 120, 255};
const rgb_color kThumbColor = {232, 232, 232, 255};
const rgb_color kDisabledText = {150, 150, 150, 255};

}

BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message,
	int32 minValue, int32 maxValue, thumb_style thumbType, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags),
	  fMin(std::min(minValue, maxValue)),
	  fMax(std::max(minValue, maxValue)),
	  fStyle(thumbType)
{
	BControl::SetValue(fMin);
}

BSlider::~BSlider()
{
	delete fModificationMessage;
}

void BSlider::SetValue(int32 value)
{
	BControl::SetValue(std::clamp(value, fMin, fMax));
}

// Limits given in reverse are swapped, and the current value is pulled into the new range: 80
// becomes 50 when the limits change to 0 and 50.
void BSlider::SetLimits(int32 minValue, int32 maxValue)
{
	fMin = std::min(minValue, maxValue);
	fMax = std::max(minValue, maxValue);
	SetValue(Value());
	Invalidate();
}

void BSlider::GetLimits(int32* minValue, int32* maxValue) const
{
	if (minValue != nullptr)
		*minValue = fMin;
	if (maxValue != nullptr)
		*maxValue = fMax;
}

float BSlider::Position() const
{
	// Equal limits leave no range to divide by; the thumb then rests at the left end.
	if (fMax == fMin)
		return 0;
	return float(Value() - fMin) / float(fMax - fMin);
}

void BSlider::SetPosition(float position)
{
	position = std::clamp(position, 0.0f, 1.0f);
	SetValue(fMin + int32(std::lround(position * float(fMax - fMin))));
}

// Maps x to the nearest whole value; points beyond the bar's ends give the limits. With limits 0
// and 10 and a bar from 6 to 106, x = 43 is position 0.37, or 3.7, which rounds to 4.
int32 BSlider::ValueForPoint(BPoint point) const
{
	BRect bar = BarFrame();
	float width = bar.Width();
	if (width <= 0)
		return fMin;
	float position = std::clamp((point.x - bar.left) / width, 0.0f, 1.0f);
	return fMin + int32(std::lround(position * float(fMax - fMin)));
}

// The slider owns the message and deletes the previous one. Setting the same pointer again must
// return early, or the message would be deleted while still in use.
void BSlider::SetModificationMessage(BMessage* message)
{
	if (message == fModificationMessage)
		return;
	delete fModificationMessage;
	fModificationMessage = message;
}

void BSlider::SetHashMarks(hash_mark_location where)
{
	fHashMarks = where;
	Invalidate();
}

void BSlider::SetHashMarkCount(int32 count)
{
	fHashMarkCount = std::max(count, int32(0));
	Invalidate();
}

void BSlider::SetLimitLabels(const char* minLabel, const char* maxLabel)
{
	fMinLabel.SetTo(minLabel);
	fMaxLabel.SetTo(maxLabel);
	Invalidate();
}

void BSlider::SetBarColor(rgb_color color)
{
	fBarColor = color;
	Invalidate();
}

void BSlider::SetBarThickness(float thickness)
{
	fBarThickness = std::max(thickness, 1.0f);
	Invalidate();
}

void BSlider::SetStyle(thumb_style style)
{
	fStyle = style;
	Invalidate();
}

float BSlider::LabelHeight() const
{
	return LineHeight();
}

float BSlider::HashMarkSpace(hash_mark_location side) const
{
	return (fHashMarks & side) != 0 ? kHashMarkSpace : 0;
}

// Stacks the label, the upper hash marks and then a row as high as the thumb, with the bar centred
// in it. Without label or marks, a bar 6 thick at bounds top 0 runs from 3 to 8.
BRect BSlider::BarFrame() const
{
	BRect bounds = Bounds();
	float top = bounds.top + (Label()[0] != '\0' ? LabelHeight() + 2 : 0)
		+ HashMarkSpace(B_HASH_MARKS_TOP) + (kThumbHeight - fBarThickness) / 2;
	return BRect(bounds.left + kThumbHalf, top, bounds.right - kThumbHalf,
		top + fBarThickness - 1);
}

BRect BSlider::ThumbFrame() const
{
	BRect bar = BarFrame();
	float x = bar.left + std::round(Position() * bar.Width());
	// Undoes the centring in BarFrame, so a block thumb fills its row: a bar top of 3 with
	// thickness 6 gives 0. The triangle starts at the bar's middle instead, here at 6, and hangs
	// below it.
	float top = bar.top - (kThumbHeight - fBarThickness) / 2;
	if (fStyle == B_TRIANGLE_THUMB)
		top = bar.top + fBarThickness / 2;
	return BRect(x - kThumbHalf, top, x + kThumbHalf, top + kThumbHeight - 1);
}

void BSlider::GetPreferredSize(float* width, float* height)
{
	float labels = (fMinLabel.IsEmpty() && fMaxLabel.IsEmpty()) ? 0 : LabelHeight() + 2;
	float needed = (Label()[0] != '\0' ? LabelHeight() + 2 : 0) + HashMarkSpace(B_HASH_MARKS_TOP)
		+ kThumbHeight + HashMarkSpace(B_HASH_MARKS_BOTTOM) + labels;
	if (fStyle == B_TRIANGLE_THUMB)
		needed += fBarThickness / 2;
	// The limit labels share one line, so their widths add up, with 10 pixels to keep them apart.
	// The result is at least 60 and never less than the present width.
	float wide = std::max({StringWidth(Label()), StringWidth(MinLimitLabel())
		+ StringWidth(MaxLimitLabel()) + 10, 60.0f});
	if (width != nullptr)
		*width = std::max(Bounds().Width(), wide);
	if (height != nullptr)
		*height = std::ceil(needed);
}

void BSlider::AttachedToWindow()
{
	BControl::AttachedToWindow();
	// A frame too low for the label, the bar and the limit labels grows to fit them.
	float width, height;
	GetPreferredSize(&width, &height);
	if (Bounds().Height() < height)
		ResizeTo(Bounds().Width(), height);
}

void BSlider::Draw(BRect)
{
	BRect bounds = Bounds();
	font_height fh;
	GetFontHeight(&fh);
	rgb_color text = IsEnabled() ? ui_color(B_CONTROL_TEXT_COLOR) : kDisabledText;
	SetHighColor(text);
	if (Label()[0] != '\0')
		DrawString(Label(), BPoint(bounds.left + 2, bounds.top + std::ceil(fh.ascent)));

	BRect bar = BarFrame();
	BRect thumb = ThumbFrame();
	if (fStyle == B_BLOCK_THUMB) {
		kit::NativeControl control;
		control.kind = kit::ControlKind::Slider;
		control.state = NativeState() | (fDragging ? uint32(kit::kControlPressed) : 0u);
		control.value = Value();
		control.minimum = fMin;
		control.maximum = fMax;
		control.color = fBarColor;
		control.thickness = fBarThickness;
		// The control gets the full width of the view, since the thumb reaches kThumbHalf past the
		// bar at either end.
		DrawNativeControl(control, BRect(bounds.left, thumb.top, bounds.right, thumb.bottom));
	} else {
		// The triangle thumb points up into the bar: the bar is drawn here in its colour up
		// to the thumb and in grey beyond it.
		float x = bar.left + std::round(Position() * bar.Width());
		SetHighColor(kBarBackground);
		FillRoundRect(bar, 2, 2);
		if (x > bar.left) {
			SetHighColor(IsEnabled() ? fBarColor : kBarBackground);
			FillRoundRect(BRect(bar.left, bar.top, x, bar.bottom), 2, 2);
		}
		SetHighColor(kBarShadow);
		StrokeRoundRect(bar, 2, 2);
		BPoint tip(x, thumb.top);
		BPoint left(thumb.left, thumb.bottom);
		BPoint right(thumb.right, thumb.bottom);
		SetHighColor(kThumbColor);
		FillTriangle(tip, left, right);
		SetHighColor(kBarShadow);
		StrokeTriangle(tip, left, right);
	}

	if (fHashMarks != B_HASH_MARKS_NONE && fHashMarkCount > 0) {
		SetHighColor(kBarShadow);
		// The marks include both ends, so there is one gap fewer than marks: 5 marks on a bar 100
		// wide stand 25 apart. A single mark has no gap to compute and sits at the left end.
		float step = fHashMarkCount > 1 ? bar.Width() / float(fHashMarkCount - 1) : 0;
		for (int32 i = 0; i < fHashMarkCount; i++) {
			float x = std::round(bar.left + step * float(i));
			if (fHashMarks & B_HASH_MARKS_TOP) {
				float y = bar.top - (kThumbHeight - fBarThickness) / 2 - 1;
				StrokeLine(BPoint(x, y - kHashMarkSpace + 2), BPoint(x, y));
			}
			if (fHashMarks & B_HASH_MARKS_BOTTOM) {
				float y = thumb.bottom + 1;
				StrokeLine(BPoint(x, y), BPoint(x, y + kHashMarkSpace - 2));
			}
		}
	}

	if (!fMinLabel.IsEmpty() || !fMaxLabel.IsEmpty()) {
		SetHighColor(text);
		// Measured from the thumb's bottom and not the bar's, so the labels also clear a triangle
		// thumb.
		float baseline = thumb.bottom + HashMarkSpace(B_HASH_MARKS_BOTTOM) + 2
			+ std::ceil(fh.ascent);
		DrawString(MinLimitLabel(), BPoint(bounds.left + 2, baseline));
		DrawString(MaxLimitLabel(),
			BPoint(bounds.right - 2 - StringWidth(MaxLimitLabel()), baseline));
	}
}

// The path for changes made by the user; SetValue called from code sends no modification message.
// Movement that rounds to the present value returns early, so a drag does not repeat messages.
void BSlider::UserChangedValue(int32 value)
{
	value = std::clamp(value, fMin, fMax);
	if (value == Value())
		return;
	SetValue(value);
	if (fModificationMessage != nullptr) {
		// The value is added to a copy, as adding it to the stored message would pile up one more
		// field at each change.
		BMessage modification(*fModificationMessage);
		modification.AddInt32("be:value", value);
		Invoke(&modification);
	}
}

void BSlider::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	MakeFocus(true);
	fDragging = true;
	// Must be noted before the press moves the thumb, so that a plain click on the bar counts as a
	// change at the release.
	fValueAtPress = Value();
	// Keeps pointer events coming while the pointer is outside the view, so the drag goes on and
	// its release is seen.
	SetMouseEventMask(B_POINTER_EVENTS);
	UserChangedValue(ValueForPoint(where));
	Invalidate();
}

void BSlider::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (fDragging)
		UserChangedValue(ValueForPoint(where));
}

void BSlider::MouseUp(BPoint where)
{
	if (!fDragging)
		return;
	UserChangedValue(ValueForPoint(where));
	fDragging = false;
	Invalidate();
	// Compares with the value at the press: dragging from 3 to 7 and back to 3 sends modification
	// messages but not the final one.
	if (Value() != fValueAtPress)
		Invoke();
}

// Keys the slider has no use for, and all keys while it is disabled, go to the base class.
void BSlider::KeyDown(const char* bytes, int32 numBytes)
{
	if (!IsEnabled() || numBytes != 1) {
		BControl::KeyDown(bytes, numBytes);
		return;
	}
	int32 value = Value();
	switch (uint8(bytes[0])) {
		case B_LEFT_ARROW:
		case B_DOWN_ARROW:
			value -= fKeyIncrement;
			break;
		case B_RIGHT_ARROW:
		case B_UP_ARROW:
			value += fKeyIncrement;
			break;
		case B_HOME:
			value = fMin;
			break;
		case B_END:
			value = fMax;
			break;
		default:
			BControl::KeyDown(bytes, numBytes);
			return;
	}
	// The new value may lie past a limit; UserChangedValue clamps it. An arrow pressed at the end
	// of the range therefore changes nothing and sends no message.
	int32 before = Value();
	UserChangedValue(value);
	if (Value() != before)
		Invoke();
}
