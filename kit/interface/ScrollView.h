#pragma once
// A frame around a target view with scroll bars along its right and bottom edges. The scroll
// view takes the target's frame grown by its border and bars, and holds the target inside.
// The wheel over the target scrolls it. Lives on its window's thread; it owns the target.

#include "kit/interface/ScrollBar.h"

class BScrollView : public BView {
public:
	BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = 0, bool horizontal = false, bool vertical = false,
		border_style border = B_FANCY_BORDER);
	~BScrollView() override;

	BScrollBar* ScrollBar(orientation direction) const;
	BView* Target() const { return fTarget; }
	void SetBorder(border_style border);
	border_style Border() const { return fBorder; }

	void Draw(BRect updateRect) override;
	void MouseWheel(float deltaX, float deltaY) override;

	// The width of a border style's frame.
	static float BorderSize(border_style border);

private:
	void Layout();

	BView* fTarget;
	BScrollBar* fHorizontal = nullptr;
	BScrollBar* fVertical = nullptr;
	border_style fBorder;
};
