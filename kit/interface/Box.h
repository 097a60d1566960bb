#pragma once
// A frame around a group of views, with an optional label in its top edge. B_FANCY_BORDER is
// the desktop's group frame, B_PLAIN_BORDER a plain line, B_NO_BORDER nothing but the view
// colour.

#include "kit/interface/View.h"
#include "kit/support/String.h"

class BBox : public BView {
public:
	BBox(BRect frame, const char* name = nullptr,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
		border_style border = B_FANCY_BORDER);
	~BBox() override;

	void Draw(BRect updateRect) override;
	void AttachedToWindow() override;
	void FrameResized(float width, float height) override;

	void SetLabel(const char* label);
	const char* Label() const { return fLabel.IsEmpty() ? nullptr : fLabel.String(); }
	void SetBorder(border_style border);
	border_style Border() const { return fBorder; }

private:
	BString fLabel;
	border_style fBorder;
};
