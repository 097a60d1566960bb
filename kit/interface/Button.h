#pragma once
// A push button. While the pointer holds it down its value is 1; released over the button it
// goes back to 0 and invokes, released elsewhere it does nothing. The window's default button
// also takes the Enter key.

#include "kit/interface/Control.h"

class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BButton() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void GetPreferredSize(float* width, float* height) override;
	void SetLabel(const char* label) override;

	virtual void MakeDefault(bool isDefault);
	bool IsDefault() const;

	status_t Invoke(BMessage* message = nullptr) override;

private:
	bool fWantsDefault = false;  // MakeDefault before the button was in a window
};
