#pragma once
// A horizontal control that picks a whole number between two limits by a thumb on a bar.
// Dragging the thumb and the arrow, Home and End keys change the value; while it changes the
// modification message (if any) goes out with each new value, and when the change ends the
// control's own message is invoked once. Lives on its window's thread like any control.

#include "kit/interface/Control.h"

enum hash_mark_location {
	B_HASH_MARKS_NONE = 0,
	B_HASH_MARKS_TOP = 1,
	B_HASH_MARKS_BOTTOM = 2,
	B_HASH_MARKS_BOTH = 3,
};

enum thumb_style {
	B_BLOCK_THUMB = 0,
	B_TRIANGLE_THUMB,
};

class BSlider : public BControl {
public:
	BSlider(BRect frame, const char* name, const char* label, BMessage* message,
		int32 minValue, int32 maxValue, thumb_style thumbType = B_BLOCK_THUMB,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
	~BSlider() override;

	// Clamped to the limits.
	void SetValue(int32 value) override;
	void SetLimits(int32 minValue, int32 maxValue);
	void GetLimits(int32* minValue, int32* maxValue) const;
	// Where the value lies between the limits, 0 to 1.
	float Position() const;
	void SetPosition(float position);
	int32 ValueForPoint(BPoint point) const;

	// Sent, with "when", "source" and "be:value", each time the value changes while the user
	// works the slider. The slider owns it.
	void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const { return fModificationMessage; }

	void SetHashMarks(hash_mark_location where);
	hash_mark_location HashMarks() const { return fHashMarks; }
	void SetHashMarkCount(int32 count);
	int32 HashMarkCount() const { return fHashMarkCount; }
	void SetLimitLabels(const char* minLabel, const char* maxLabel);
	const char* MinLimitLabel() const { return fMinLabel.String(); }
	const char* MaxLimitLabel() const { return fMaxLabel.String(); }
	void SetBarColor(rgb_color color);
	rgb_color BarColor() const { return fBarColor; }
	void SetBarThickness(float thickness);
	float BarThickness() const { return fBarThickness; }
	void SetStyle(thumb_style style);
	thumb_style Style() const { return fStyle; }
	void SetKeyIncrementValue(int32 increment) { fKeyIncrement = increment; }
	int32 KeyIncrementValue() const { return fKeyIncrement; }

	// Geometry in the slider's own coordinates.
	BRect BarFrame() const;
	BRect ThumbFrame() const;
	void GetPreferredSize(float* width, float* height) override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;

private:
	float LabelHeight() const;
	float HashMarkSpace(hash_mark_location side) const;
	// Sets the value from the user's gesture and sends the modification message on a change.
	void UserChangedValue(int32 value);

	int32 fMin;
	int32 fMax;
	BMessage* fModificationMessage = nullptr;
	hash_mark_location fHashMarks = B_HASH_MARKS_NONE;
	int32 fHashMarkCount = 0;
	BString fMinLabel;
	BString fMaxLabel;
	rgb_color fBarColor = {0, 110, 170, 255};
	float fBarThickness = 6;
	thumb_style fStyle;
	int32 fKeyIncrement = 1;
	bool fDragging = false;
	int32 fValueAtPress = 0;
};
