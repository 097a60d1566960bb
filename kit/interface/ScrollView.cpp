/*
 * Frames a target view with a border and up to two scroll bars. The constructor works out its own
 * frame from the target's, adopts the target and the requested bars as children, and leaves their
 * placement to Layout, which divides the current bounds among them. A border change runs Layout
 * again, so the children follow the new inset. Wheel movement is handed on to whichever bar suits
 * it.
 */
#include "kit/interface/ScrollView.h"

#include <cmath>

namespace {

// Runs while the base class is still being constructed, so it works from the arguments and not
// from members. A target at 0,0 to 99,99 with a fancy border and a vertical bar gives -2,-2 to
// 115,101; Layout takes the same amounts off again, so the target keeps its size.
BRect grown_frame(BView* target, bool horizontal, bool vertical, border_style border)
{
	BRect frame = target != nullptr ? target->Frame() : BRect(0, 0, 0, 0);
	float size = BScrollView::BorderSize(border);
	frame.InsetBy(-size, -size);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}

}

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
	bool horizontal, bool vertical, border_style border)
	: BView(grown_frame(target, horizontal, vertical, border), name, resizingMode,
		flags | B_WILL_DRAW | B_FRAME_EVENTS),
	  fTarget(target),
	  fBorder(border)
{
	if (fTarget != nullptr) {
		fTarget->SetResizingMode(B_FOLLOW_ALL);
		AddChild(fTarget);
	}
	if (vertical) {
		// Only a provisional frame: Layout below gives the bar its real place and length.
		fVertical = new BScrollBar(BRect(0, 0, B_V_SCROLL_BAR_WIDTH - 1, 10), "_VSB_", fTarget,
			0, 0, B_VERTICAL);
		AddChild(fVertical);
	}
	if (horizontal) {
		fHorizontal = new BScrollBar(BRect(0, 0, 10, B_H_SCROLL_BAR_HEIGHT - 1), "_HSB_",
			fTarget, 0, 0, B_HORIZONTAL);
		AddChild(fHorizontal);
	}
	Layout();
}

BScrollView::~BScrollView() = default;

float BScrollView::BorderSize(border_style border)
{
	switch (border) {
		case B_FANCY_BORDER:
			return 2;
		case B_PLAIN_BORDER:
			return 1;
		default:
			return 0;
	}
}

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVertical : fHorizontal;
}

void BScrollView::SetBorder(border_style border)
{
	fBorder = border;
	Layout();
	Invalidate();
}

void BScrollView::Layout()
{
	BRect bounds = Bounds();
	float size = BorderSize(fBorder);
	BRect inner = bounds.InsetByCopy(size, size);
	if (fVertical != nullptr)
		inner.right -= B_V_SCROLL_BAR_WIDTH;
	if (fHorizontal != nullptr)
		inner.bottom -= B_H_SCROLL_BAR_HEIGHT;
	if (fTarget != nullptr) {
		fTarget->MoveTo(inner.LeftTop());
		// A frame smaller than its border and bars would give a negative size, hence the floor at
		// 0.
		fTarget->ResizeTo(std::max(inner.Width(), 0.0f), std::max(inner.Height(), 0.0f));
	}
	if (fVertical != nullptr) {
		// Edges are inclusive: the bar starts one pixel past the target, and a width of 13 covers
		// 14 pixels.
		fVertical->MoveTo(inner.right + 1, inner.top);
		fVertical->ResizeTo(B_V_SCROLL_BAR_WIDTH - 1, std::max(inner.Height(), 0.0f));
	}
	if (fHorizontal != nullptr) {
		fHorizontal->MoveTo(inner.left, inner.bottom + 1);
		fHorizontal->ResizeTo(std::max(inner.Width(), 0.0f), B_H_SCROLL_BAR_HEIGHT - 1);
	}
}

void BScrollView::Draw(BRect)
{
	BRect bounds = Bounds();
	if (fBorder != B_NO_BORDER) {
		kit::NativeControl frame;
		frame.kind = kit::ControlKind::Frame;
		frame.state = kit::kControlEnabled | (fBorder == B_PLAIN_BORDER ? uint32(kit::kControlPlain) : 0u);
		DrawNativeControl(frame, bounds);
	}
	if (fVertical != nullptr && fHorizontal != nullptr) {
		// The corner between the two bars.
		float size = BorderSize(fBorder);
		SetHighColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		FillRect(BRect(bounds.right - size - B_V_SCROLL_BAR_WIDTH + 1,
			bounds.bottom - size - B_H_SCROLL_BAR_HEIGHT + 1, bounds.right - size,
			bounds.bottom - size));
	}
}

void BScrollView::MouseWheel(float deltaX, float deltaY)
{
	// The vertical bar takes any vertical movement, and a sideways part of the same event is then
	// dropped. With only a horizontal bar, a plain vertical notch scrolls sideways.
	if (fVertical != nullptr && deltaY != 0)
		fVertical->MouseWheel(0, deltaY);
	else if (fHorizontal != nullptr)
		fHorizontal->MouseWheel(deltaX != 0 ? deltaX : deltaY, 0);
	else
		BView::MouseWheel(deltaX, deltaY);
}
