#pragma once
// What check boxes and radio buttons share: a mark beside a label, shown pressed while the
// pointer holds it, acting when the press is released over it or on the space bar.

#include "kit/interface/Control.h"

namespace kit {

class MarkControl : public BControl {
public:
	MarkControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags, ControlKind kind);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void GetPreferredSize(float* width, float* height) override;

protected:
	// The user operated the control (enabled); the subclass changes its value and invokes.
	virtual void Clicked() = 0;

private:
	ControlKind fKind;
	bool fPressed = false;
};

}
