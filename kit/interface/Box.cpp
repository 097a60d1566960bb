/*
 * Draws a group frame through the native control drawing, with the label and border as its state;
 * each setter stores its value and invalidates the view so that Draw() picks it up.
 */
#include "kit/interface/Box.h"

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
	: BView(frame, name, resizingMode, flags), fBorder(border)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

BBox::~BBox() = default;

void BBox::Draw(BRect)
{
	if (fBorder == B_NO_BORDER)
		return;
	kit::NativeControl control;
	control.kind = kit::ControlKind::GroupBox;
	control.state = kit::kControlEnabled | (fBorder == B_PLAIN_BORDER ? kit::kControlPlain : 0);
	control.label = fLabel.String();
	control.color = ViewColor();  // behind the label
	DrawNativeControl(control, Bounds());
}

void BBox::AttachedToWindow()
{
	BView::AttachedToWindow();
}

void BBox::FrameResized(float, float)
{
	// The frame follows Bounds(), so a new size moves its edges and the whole view is redrawn.
	Invalidate();
}

void BBox::SetLabel(const char* label)
{
	fLabel = label;
	Invalidate();
}

void BBox::SetBorder(border_style border)
{
	fBorder = border;
	Invalidate();
}
