#pragma once
// A view with a label, a value and an enabled state that invokes its message when the user
// operates it. The message goes to the target (by default the window), with "when" (int64)
// and "source" (pointer to the control) added. Lives on its window's thread.

#include "kit/interface/Invoker.h"
#include "kit/interface/View.h"
#include "kit/support/String.h"

enum : int32 {
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1,
};

class BControl : public BView, public BInvoker {
public:
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags);
	~BControl() override;

	void AttachedToWindow() override;
	void MakeFocus(bool focus = true) override;
	void MessageReceived(BMessage* message) override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.String(); }
	// Changing the value redraws the control.
	virtual void SetValue(int32 value);
	int32 Value() const { return fValue; }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }

	status_t Invoke(BMessage* message = nullptr) override;

protected:
	bool IsTracking() const { return fTracking; }
	void SetTracking(bool tracking) { fTracking = tracking; }
	// Sets the value without redrawing or notifying anything.
	void SetValueNoUpdate(int32 value) { fValue = value; }
	// The state bits of the native control that stands for this one.
	uint32 NativeState() const;

private:
	BString fLabel;
	int32 fValue = 0;
	bool fEnabled = true;
	bool fTracking = false;
};
