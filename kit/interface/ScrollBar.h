#pragma once
// A bar that scrolls its target view: its value is the target's scroll offset along the bar's
// orientation. Arrows step by the small step, the trough by the large step, the thumb drags;
// the wheel over the bar or its target scrolls by three small steps a notch. Lives on its
// window's thread.

#include "kit/interface/View.h"

const float B_V_SCROLL_BAR_WIDTH = 14;
const float B_H_SCROLL_BAR_HEIGHT = 14;

class BScrollBar : public BView {
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
		orientation direction);
	~BScrollBar() override;

	// Clamped to the range; scrolls the target.
	void SetValue(float value);
	float Value() const { return fValue; }
	// The share of the whole that is visible, 0 to 1: the thumb's length.
	void SetProportion(float proportion);
	float Proportion() const { return fProportion; }
	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;
	void SetTarget(BView* target);
	BView* Target() const { return fTarget; }
	orientation Orientation() const { return fOrientation; }

	// Called when the value changes; the default scrolls the target.
	virtual void ValueChanged(float newValue);

	// Geometry in the bar's coordinates: the two arrows, the trough between, the thumb.
	BRect ArrowFrame(bool decrement) const;
	BRect TroughFrame() const;
	BRect ThumbFrame() const;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void MouseWheel(float deltaX, float deltaY) override;

private:
	float Along(BPoint point) const;
	float ValueForThumbStart(float position) const;

	BView* fTarget;
	orientation fOrientation;
	float fMin;
	float fMax;
	float fValue = 0;
	float fProportion = 0;
	float fSmallStep = 1;
	float fLargeStep = 10;
	bool fDragging = false;
	float fDragOffset = 0;
};
