/*
 * Holds the state controls share and turns an operation into a message. Setters that change
 * something only invalidate, and drawing code reads the state later through NativeState. Attaching
 * takes over the surrounding background colour and supplies a default target.
 */
#include "kit/interface/Control.h"

#include "kit/interface/Window.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags),
	  BInvoker(message, nullptr),
	  fLabel(label)
{
}

BControl::~BControl() = default;

void BControl::AttachedToWindow()
{
	// Controls sit on their parent's background, as they always did.
	if (BView* parent = Parent()) {
		SetViewColor(parent->ViewColor());
		SetLowColor(parent->ViewColor());
	} else if (Window() != nullptr) {
		SetViewColor(Window()->TopView()->ViewColor());
		SetLowColor(Window()->TopView()->ViewColor());
	}
	// A target set before attaching is kept; only a control without a valid one falls back to its
	// window.
	if (!HasTarget())
		SetTarget(Window());
	BView::AttachedToWindow();
}

void BControl::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
}

void BControl::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}

void BControl::SetLabel(const char* label)
{
	fLabel = label;
	Invalidate();
}

void BControl::SetValue(int32 value)
{
	// Setting the value it already has costs no redraw.
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	Invalidate();
}

status_t BControl::Invoke(BMessage* message)
{
	if (message == nullptr)
		message = Message();
	if (message == nullptr)
		return B_BAD_VALUE;
	// The fields go into a copy, so repeated invokes don't pile up "when" and "source" entries in
	// the model message.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	// The pointer is stored untyped, so a receiver must cast it back to BControl and not to
	// another base, whose address may differ.
	copy.AddPointer("source", static_cast<BControl*>(this));
	return BInvoker::Invoke(&copy);
}

uint32 BControl::NativeState() const
{
	uint32 state = 0;
	if (fEnabled)
		state |= kit::kControlEnabled;
	if (IsFocus() && Window() != nullptr && Window()->IsActive())
		state |= kit::kControlFocused;
	return state;
}
