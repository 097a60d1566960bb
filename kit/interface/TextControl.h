#pragma once
// A labelled one-line text field. The label sits left of the divider, the text in a text view
// right of it. Typing changes the text (when the text view is editable) and sends the
// modification message; Enter, or leaving the field after a change, invokes the control's
// message, which then holds "enter" (bool): whether Enter ended the edit. Lives on its
// window's thread like any control.

#include "kit/interface/Control.h"
#include "kit/support/SecretBuffer.h"

class BTextView;

class BTextControl : public BControl {
public:
	BTextControl(BRect frame, const char* name, const char* label, const char* initialText,
		BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BTextControl() override;

	virtual void SetText(const char* text);
	const char* Text() const;
	// Takes the focus with the whole text selected, so that typing replaces it.
	void FocusAndSelectAll();
	// A field for a secret: while hidden, what is typed is kept in a SecretBuffer, the field
	// shows one bullet per character, Text() gives the bullets, and the display server never
	// edits it natively (so it never holds the text). Showing it again puts the secret back
	// as the field's text; hiding takes it out and overwrites the text's bytes.
	void HideTyping(bool hide);
	bool IsTypingHidden() const;
	// What was typed, hidden or not.
	bool CopySecret(SecretBuffer* secret) const;
	// The text view that holds the text: make it not editable or not selectable through it.
	BTextView* TextView() const { return fText; }

	// The x where the label ends and the text field starts.
	void SetDivider(float dividingLine);
	float Divider() const { return fDivider; }
	void SetAlignment(alignment forLabel, alignment forText);
	void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const { return fModificationMessage; }

	void SetLabel(const char* label) override;
	void SetEnabled(bool enabled) override;
	void MakeFocus(bool focus = true) override;
	void AttachedToWindow() override;
	void FrameResized(float width, float height) override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void GetPreferredSize(float* width, float* height) override;

	// Kit internals: called by the text view.
	void TextEdited();
	void EditingEnded(bool byEnter);

private:
	BRect FieldFrame() const;
	void LayoutText();
	// The text takes the focus by Tab only while it takes typing.
	void UpdateNavigation();

	BTextView* fText;
	BMessage* fModificationMessage = nullptr;
	float fDivider;
	alignment fLabelAlignment = B_ALIGN_LEFT;
	bool fChangedSinceInvoke = false;
};
