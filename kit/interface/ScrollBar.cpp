/*
 * Turns clicks, drags and wheel turns into a value within a range and scrolls a target view to it.
 * User input goes through SetValue, which redraws and calls ValueChanged only when the value
 * really changes. The frames are computed anew from the bounds, each building on the one before:
 * arrows, then the trough between them, then the thumb. ValueForThumbStart runs the thumb's
 * formula backwards for dragging.
 */
#include "kit/interface/ScrollBar.h"

#include <algorithm>
#include <cmath>

namespace {

const float kMinThumbLength = 10;
// A wheel notch scrolls this many small steps.
const float kWheelSteps = 3;

}

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
	orientation direction)
	: BView(frame, name,
		direction == B_VERTICAL ? B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM
			: B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
		B_WILL_DRAW | B_FRAME_EVENTS),
	  fTarget(target),
	  fOrientation(direction),
	  fMin(std::min(min, max)),
	  fMax(std::max(min, max))
{
	fValue = fMin;
}

BScrollBar::~BScrollBar() = default;

void BScrollBar::SetValue(float value)
{
	// Rounding comes before clamping, so an end that is not whole can still be reached: in a range
	// of 0 to 10.5, 10.5 rounds to 11 and is clamped back to 10.5.
	value = std::clamp(std::round(value), fMin, fMax);
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
	ValueChanged(value);
}

void BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == nullptr)
		return;
	// The other axis keeps its present origin, so a vertical and a horizontal bar can share a
	// target.
	BPoint origin = fTarget->Bounds().LeftTop();
	if (fOrientation == B_VERTICAL)
		origin.y = newValue;
	else
		origin.x = newValue;
	fTarget->ScrollTo(origin);
}

void BScrollBar::SetProportion(float proportion)
{
	proportion = std::clamp(proportion, 0.0f, 1.0f);
	if (proportion == fProportion)
		return;
	fProportion = proportion;
	Invalidate();
}

void BScrollBar::SetRange(float min, float max)
{
	if (std::min(min, max) == fMin && std::max(min, max) == fMax)
		return;
	fMin = std::min(min, max);
	fMax = std::max(min, max);
	// A value that still fits is kept without a call to the target; 80 in a new range of 0 to 50
	// becomes 50 and scrolls it.
	float clamped = std::clamp(fValue, fMin, fMax);
	if (clamped != fValue) {
		fValue = clamped;
		ValueChanged(clamped);
	}
	Invalidate();
}

void BScrollBar::GetRange(float* min, float* max) const
{
	if (min != nullptr)
		*min = fMin;
	if (max != nullptr)
		*max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	fSmallStep = std::max(smallStep, 0.0f);
	fLargeStep = std::max(largeStep, 0.0f);
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != nullptr)
		*smallStep = fSmallStep;
	if (largeStep != nullptr)
		*largeStep = fLargeStep;
}

void BScrollBar::SetTarget(BView* target)
{
	fTarget = target;
}

BRect BScrollBar::ArrowFrame(bool decrement) const
{
	BRect b = Bounds();
	if (fOrientation == B_VERTICAL) {
		// Half the length at most, so the arrows never overlap: a bar 15 wide and 20 long gets
		// arrows of 10 and no trough.
		float size = std::min(b.Width() + 1, (b.Height() + 1) / 2);
		return decrement ? BRect(b.left, b.top, b.right, b.top + size - 1)
			: BRect(b.left, b.bottom - size + 1, b.right, b.bottom);
	}
	float size = std::min(b.Height() + 1, (b.Width() + 1) / 2);
	return decrement ? BRect(b.left, b.top, b.left + size - 1, b.bottom)
		: BRect(b.right - size + 1, b.top, b.right, b.bottom);
}

BRect BScrollBar::TroughFrame() const
{
	BRect b = Bounds();
	BRect dec = ArrowFrame(true);
	BRect inc = ArrowFrame(false);
	if (fOrientation == B_VERTICAL)
		return BRect(b.left, dec.bottom + 1, b.right, inc.top - 1);
	return BRect(dec.right + 1, b.top, inc.left - 1, b.bottom);
}

BRect BScrollBar::ThumbFrame() const
{
	BRect trough = TroughFrame();
	float length = (fOrientation == B_VERTICAL ? trough.Height() : trough.Width()) + 1;
	if (length <= 0 || fMax <= fMin)
		return trough;
	// The lower bound is cut to the length because std::clamp needs its bounds in order. With
	// length 100, proportion 0.25 and value 150 of 0 to 300, the thumb is 25 long and starts 37.5
	// into the trough.
	float thumb = std::clamp(fProportion * length, std::min(kMinThumbLength, length), length);
	float start = (fValue - fMin) / (fMax - fMin) * (length - thumb);
	if (fOrientation == B_VERTICAL)
		return BRect(trough.left, trough.top + start, trough.right, trough.top + start + thumb - 1);
	return BRect(trough.left + start, trough.top, trough.left + start + thumb - 1, trough.bottom);
}

float BScrollBar::Along(BPoint point) const
{
	return fOrientation == B_VERTICAL ? point.y : point.x;
}

float BScrollBar::ValueForThumbStart(float position) const
{
	BRect trough = TroughFrame();
	BRect thumb = ThumbFrame();
	// The travel left to the thumb: with 75 of it, a start of 37.5 gives back 150 in a range of 0
	// to 300.
	float length = fOrientation == B_VERTICAL ? trough.Height() - thumb.Height()
		: trough.Width() - thumb.Width();
	if (length <= 0)
		return fMin;
	float start = position - (fOrientation == B_VERTICAL ? trough.top : trough.left);
	return fMin + std::clamp(start / length, 0.0f, 1.0f) * (fMax - fMin);
}

void BScrollBar::Draw(BRect)
{
	kit::NativeControl control;
	control.kind = kit::ControlKind::ScrollBar;
	control.state = (fMax > fMin ? kit::kControlEnabled : 0u)
		| (fOrientation == B_VERTICAL ? uint32(kit::kControlVertical) : 0u)
		| (fDragging ? uint32(kit::kControlPressed) : 0u);
	control.minimum = int32(std::lround(fMin));
	control.maximum = int32(std::lround(fMax));
	control.value = int32(std::lround(fValue));
	// The style sizes its thumb from the page: the visible part in the units of the range.
	float range = fMax - fMin;
	// Solves proportion = page / (range + page): 0.25 with a range of 300 gives 100. A proportion
	// of 1 would divide by zero, so it takes the whole range.
	float page = fProportion >= 1 ? range : fProportion * range / (1 - fProportion);
	control.step = int32(std::lround(std::max(page, 1.0f)));
	DrawNativeControl(control, Bounds());
}

void BScrollBar::MouseDown(BPoint where)
{
	if (fMax <= fMin)
		return;
	if (ArrowFrame(true).Contains(where)) {
		SetValue(fValue - fSmallStep);
		return;
	}
	if (ArrowFrame(false).Contains(where)) {
		SetValue(fValue + fSmallStep);
		return;
	}
	BRect thumb = ThumbFrame();
	if (thumb.Contains(where)) {
		fDragging = true;
		// Remembers where the thumb was gripped, so that it does not jump to the pointer on the
		// first move.
		fDragOffset = Along(where) - Along(thumb.LeftTop());
		SetMouseEventMask(B_POINTER_EVENTS);
		Invalidate();
		return;
	}
	if (Along(where) < Along(thumb.LeftTop()))
		SetValue(fValue - fLargeStep);
	else
		SetValue(fValue + fLargeStep);
}

void BScrollBar::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (fDragging)
		SetValue(ValueForThumbStart(Along(where) - fDragOffset));
}

void BScrollBar::MouseUp(BPoint where)
{
	if (!fDragging)
		return;
	SetValue(ValueForThumbStart(Along(where) - fDragOffset));
	fDragging = false;
	// SetValue redraws only on a change, but the pressed state must be drawn away in either case.
	Invalidate();
}

void BScrollBar::MouseWheel(float deltaX, float deltaY)
{
	float delta = fOrientation == B_VERTICAL ? deltaY : deltaX;
	// A horizontal bar also takes the ordinary wheel, which has only a vertical delta.
	if (fOrientation == B_HORIZONTAL && delta == 0)
		delta = deltaY;
	// With a small step of 5, a delta of 1 moves the value by 15.
	if (delta != 0)
		SetValue(fValue + delta * kWheelSteps * fSmallStep);
}
