/*
 * A labelled field built from two views: the control draws the label and frame, and a text view
 * inside it does the editing. The text view reports each user edit through TextEdited, which sends
 * the modification message, and the end of an edit through EditingEnded, which invokes the
 * control's own message. While the field has the focus, its text, frame and selection are also
 * sent to the display server, whose edits return as messages. In hidden mode the typed bytes live
 * in a separate secret buffer and the text view holds just bullets.
 */
#include "kit/interface/TextControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/interface/ServerExtensions.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"

namespace {

// Room between the field's frame and its text.
const float kFieldInset = 2;

// The text view inside a text control: one line, where Enter ends the edit instead of
// breaking the line, and every change is reported to the control. While it has the focus
// the display server may edit it natively; the server's edits come back as messages.
class TextInput final : public BTextView {
public:
	TextInput(BRect frame, BTextControl* control)
		: BTextView(frame, "_input_", BRect(0, 0, frame.Width(), frame.Height()),
			B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
		  fControl(control)
	{
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (!fControl->IsEnabled())
			return;
		// These keys must not reach the text view's own handling, which would treat them as
		// typing. Enter ends the edit; Tab and Escape go to the plain view's handling.
		if (numBytes == 1 && (bytes[0] == B_ENTER || bytes[0] == B_TAB || bytes[0] == B_ESCAPE)) {
			if (bytes[0] == B_ENTER)
				fControl->EditingEnded(true);
			else
				BView::KeyDown(bytes, numBytes);
			return;
		}
		if (fHidden) {
			TypeHidden(bytes, numBytes);
			return;
		}
		// A copy is needed because Text() gives the live text. Comparing afterwards keeps keys
		// that change nothing, such as arrows, from being reported as edits.
		BString before(Text());
		BTextView::KeyDown(bytes, numBytes);
		if (!(before == Text())) {
			SyncServer();
			fControl->TextEdited();
		}
	}

	void MouseDown(BPoint where) override
	{
		if (fControl->IsEnabled())
			BTextView::MouseDown(where);
	}

	void MakeFocus(bool focus) override
	{
		// Read before the base class changes it, so that a repeated call with the same focus
		// neither starts nor ends an edit twice.
		bool had = IsFocus();
		BTextView::MakeFocus(focus);
		if (focus && !had)
			SyncServer();
		if (had && !focus) {
			EndServerEdit();
			fControl->EditingEnded(false);
		}
	}

	void FrameResized(float width, float height) override
	{
		BTextView::FrameResized(width, height);
		// The server was given the field's frame in window coordinates and needs the new one.
		SyncServer();
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kit::kTextEdited: {
				// An edit may arrive after the field has lost the focus, been disabled or gone
				// hidden; it is dropped then.
				if (fHidden || !IsFocus() || !IsEditable() || !fControl->IsEnabled())
					return;
				const char* text = message->GetString("text", "");
				// Text equal to what is here already is no edit, so no modification message goes
				// out for it.
				if (BString(Text()) == text)
					return;
				SetText(text);
				int32 caret = message->GetInt32("caret", TextLength());
				Select(caret, caret);
				// The server is not synced after its own edit, since it already has this text.
				fControl->TextEdited();
				break;
			}
			default:
				BTextView::MessageReceived(message);
		}
	}

	// Tells the server what is edited now, while the field has the focus and takes edits.
	void SyncServer()
	{
		if (Window() == nullptr || !IsFocus())
			return;
		// A field that has stopped taking edits while focused also closes any edit the server
		// still has open.
		if (fHidden || !IsEditable() || !fControl->IsEnabled()) {
			EndServerEdit();
			return;
		}
		int32 start = 0;
		int32 finish = 0;
		GetSelection(&start, &finish);
		BMessage message;
		message.AddString("text", Text());
		message.AddRect("frame", ConvertToWindow(Bounds()));
		// The end of the selection is sent as the caret and its start as the anchor; the two are
		// equal when nothing is selected.
		message.AddInt32("caret", finish);
		message.AddInt32("anchor", start);
		kit::ExtensionCommand command{kit::kEditText, Window()->Token(), Token(),
			std::move(message), {}};
		kit::server_link()->Send(std::move(command));
		fServerEditing = true;
	}

	void EndServerEdit()
	{
		// The flag limits this to one end message for an edit that was started, however often it
		// is called.
		if (!fServerEditing || Window() == nullptr)
			return;
		fServerEditing = false;
		kit::ExtensionCommand command{kit::kEndEditText, Window()->Token(), Token(), {}, {}};
		kit::server_link()->Send(std::move(command));
	}

	void Hide(bool hide)
	{
		if (hide == fHidden)
			return;
		if (hide) {
			// The secret is copied first, because the next step overwrites the text in place.
			fSecret.Assign(Text(), size_t(TextLength()));
			// The text's own bytes go before the text does.
			explicit_bzero(const_cast<char*>(Text()), size_t(TextLength()));
			fHidden = true;
			EndServerEdit();
			ShowBullets();
		} else {
			// Cleared before SyncServer below, which would otherwise end the server's edit instead
			// of sending the restored text. The secret is wiped once the text view has been given
			// it.
			fHidden = false;
			SetText(fSecret.Data() ? fSecret.Data() : "", int32(fSecret.Size()));
			fSecret.Wipe();
			Select(TextLength(), TextLength());
			SyncServer();
		}
	}

	bool IsHidden() const { return fHidden; }

	// Gives the real text in both modes, whereas Text() gives bullets while the field is hidden.
	bool CopySecret(SecretBuffer* secret) const
	{
		if (fHidden)
			return secret->Assign(fSecret);
		return secret->Assign(Text(), size_t(TextLength()));
	}

private:
	// Typing into a hidden field: characters are added at its end and taken from its end.
	void TypeHidden(const char* bytes, int32 numBytes)
	{
		uint8 key = uint8(bytes[0]);
		if (key == B_BACKSPACE) {
			size_t size = fSecret.Size();
			// Steps back over UTF-8 continuation bytes so that a whole character goes. For "aé", 3
			// bytes, the size drops to 2 and the truncation leaves 1, just the "a".
			while (size > 0 && (uint8(fSecret.Data()[size - 1]) & 0xc0) == 0x80)
				size--;
			fSecret.Truncate(size > 0 ? size - 1 : 0);
		} else if (key >= 0x20 && key != 0x7f) {
			// One key may bring several bytes, the parts of one UTF-8 character, and all of them
			// are kept.
			for (int32 i = 0; i < numBytes; i++)
				fSecret.Append(bytes[i]);
		} else {
			BView::KeyDown(bytes, numBytes);
			return;
		}
		ShowBullets();
		fControl->TextEdited();
	}

	// Makes one bullet for each character rather than each byte, so "é" shows as one. The caret
	// goes to the end, where typing is added.
	void ShowBullets()
	{
		std::string bullets;
		for (size_t i = 0; i < fSecret.Size(); i++)
			if ((uint8(fSecret.Data()[i]) & 0xc0) != 0x80)
				bullets += "\xe2\x80\xa2";
		SetText(bullets.c_str());
		Select(TextLength(), TextLength());
	}

	BTextControl* fControl;
	bool fServerEditing = false;
	bool fHidden = false;
	SecretBuffer fSecret;
};

}

BTextControl::BTextControl(BRect frame, const char* name, const char* label,
	const char* initialText, BMessage* message, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
	// Without a label the field takes the full width; with one, 6 pixels separate the two. This
	// must be set before the next line, as FieldFrame reads it.
	fDivider = (label != nullptr && label[0] != '\0') ? std::ceil(StringWidth(label)) + 6 : 0;
	fText = new TextInput(FieldFrame().InsetByCopy(kFieldInset, kFieldInset), this);
	fText->SetText(initialText != nullptr ? initialText : "");
	fText->SetWordWrap(false);
	AddChild(fText);
	// Tab stops at the text, not at the control as well: a second stop would hand the focus
	// straight back to the text and trap Shift-Tab.
	SetFlags(Flags() & ~B_NAVIGABLE);
}

// Changes just the navigation flag of the text and keeps its others, so that Tab passes over a
// field that takes no text.
void BTextControl::UpdateNavigation()
{
	bool takesText = IsEnabled() && fText->IsEditable();
	uint32 flags = fText->Flags();
	fText->SetFlags(takesText ? flags | B_NAVIGABLE : flags & ~B_NAVIGABLE);
}

BTextControl::~BTextControl()
{
	delete fModificationMessage;
}

void BTextControl::SetText(const char* text)
{
	fText->SetText(text != nullptr ? text : "");
	// Text set by the program is not a user's change, so leaving the field afterwards does not
	// invoke the control.
	fChangedSinceInvoke = false;
	static_cast<TextInput*>(fText)->SyncServer();
}

void BTextControl::HideTyping(bool hide)
{
	// The cast holds because the constructor puts a TextInput in fText and nothing here replaces
	// it.
	static_cast<TextInput*>(fText)->Hide(hide);
}

bool BTextControl::IsTypingHidden() const
{
	return static_cast<TextInput*>(fText)->IsHidden();
}

bool BTextControl::CopySecret(SecretBuffer* secret) const
{
	return static_cast<TextInput*>(fText)->CopySecret(secret);
}

const char* BTextControl::Text() const
{
	return fText->Text();
}

void BTextControl::SetDivider(float dividingLine)
{
	fDivider = std::max(dividingLine, 0.0f);
	LayoutText();
	Invalidate();
}

void BTextControl::SetAlignment(alignment forLabel, alignment forText)
{
	fLabelAlignment = forLabel;
	fText->SetAlignment(forText);
	Invalidate();
}

void BTextControl::SetModificationMessage(BMessage* message)
{
	// Setting the same message again must not delete it and then keep the pointer.
	if (message == fModificationMessage)
		return;
	delete fModificationMessage;
	fModificationMessage = message;
}

void BTextControl::SetLabel(const char* label)
{
	BControl::SetLabel(label);
	Invalidate();
}

void BTextControl::SetEnabled(bool enabled)
{
	if (enabled == IsEnabled())
		return;
	// The new state is stored first because UpdateNavigation and the text view's checks ask
	// IsEnabled.
	BControl::SetEnabled(enabled);
	fText->SetViewColor(enabled && fText->IsEditable() ? ui_color(B_DOCUMENT_BACKGROUND_COLOR)
		: ui_color(B_PANEL_BACKGROUND_COLOR));
	fText->SetHighColor(enabled ? ui_color(B_DOCUMENT_TEXT_COLOR)
		: tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_MAX_TINT * 0.7f));
	// Giving up the focus ends the edit, so a change not yet invoked goes to EditingEnded from
	// here.
	if (!enabled && fText->IsFocus())
		fText->MakeFocus(false);
	UpdateNavigation();
	fText->Invalidate();
	Invalidate();
}

void BTextControl::MakeFocus(bool focus)
{
	// The focus belongs in the text itself.
	if (focus && IsEnabled() && fText->IsEditable())
		fText->MakeFocus(true);
	else if (!focus)
		fText->MakeFocus(false);
}

void BTextControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	bool active = IsEnabled() && fText->IsEditable();
	// The colours are chosen again on attaching, since SetEnabled returns early when the state
	// does not change.
	fText->SetViewColor(active ? ui_color(B_DOCUMENT_BACKGROUND_COLOR)
		: ui_color(B_PANEL_BACKGROUND_COLOR));
	UpdateNavigation();
	LayoutText();
}

void BTextControl::FrameResized(float width, float height)
{
	BControl::FrameResized(width, height);
	LayoutText();
}

BRect BTextControl::FieldFrame() const
{
	BRect bounds = Bounds();
	return BRect(bounds.left + fDivider, bounds.top, bounds.right, bounds.bottom);
}

void BTextControl::LayoutText()
{
	BRect field = FieldFrame().InsetByCopy(kFieldInset, kFieldInset);
	fText->MoveTo(field.LeftTop());
	fText->ResizeTo(std::max(field.Width(), 0.0f), std::max(field.Height(), 0.0f));
	float line = fText->LineHeight();
	// One line, centred in the field's height.
	float top = std::max(0.0f, std::floor((field.Height() + 1 - line) / 2));
	// In the text view's own coordinates. A field height of 20 and a line of 15 give a top of (21
	// - 15) / 2 = 3; a line taller than the field starts at 0.
	fText->SetTextRect(BRect(1, top, std::max(field.Width() - 1, 1.0f), top + line));
}

void BTextControl::Draw(BRect)
{
	BRect bounds = Bounds();
	if (fDivider > 0 && Label()[0] != '\0') {
		font_height fh;
		GetFontHeight(&fh);
		// Centres the letters' height about the middle: bounds 0 to 23 with ascent 11 and descent
		// 3 give 31 / 2, floored to 15.
		float baseline = std::floor((bounds.top + bounds.bottom + fh.ascent - fh.descent) / 2);
		float width = StringWidth(Label());
		float x = bounds.left;
		if (fLabelAlignment == B_ALIGN_RIGHT)
			x = fDivider - 4 - width;
		else if (fLabelAlignment == B_ALIGN_CENTER)
			x = (fDivider - width) / 2;
		SetHighColor(IsEnabled() ? ui_color(B_CONTROL_TEXT_COLOR)
			: tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_MAX_TINT * 0.7f));
		DrawString(Label(), BPoint(x, baseline));
	}
	kit::NativeControl control;
	control.kind = kit::ControlKind::Frame;
	control.state = NativeState();
	DrawNativeControl(control, FieldFrame());
}

void BTextControl::MouseDown(BPoint where)
{
	// A click on the label or the frame also puts the focus in the text.
	if (IsEnabled() && fText->IsEditable())
		fText->MakeFocus(true);
	BControl::MouseDown(where);
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = std::max(Bounds().Width(), fDivider + 60);
	if (height != nullptr)
		*height = LineHeight() + 2 * kFieldInset + 2;
}

// Called for the user's edits, not for SetText. The change is noted even without a modification
// message, because EditingEnded depends on it.
void BTextControl::TextEdited()
{
	fChangedSinceInvoke = true;
	if (fModificationMessage != nullptr)
		Invoke(fModificationMessage);
}

void BTextControl::EditingEnded(bool byEnter)
{
	// Enter invokes even when nothing changed; losing the focus does so just for a pending change.
	if (!byEnter && !fChangedSinceInvoke)
		return;
	// Cleared before invoking, so that Enter followed by leaving the field does not invoke a
	// second time for the same change.
	fChangedSinceInvoke = false;
	if (Message() == nullptr) {
		Invoke();
		return;
	}
	// The extra field goes on a copy; added to the stored message, it would pile up with each
	// invocation.
	BMessage message(*Message());
	message.AddBool("enter", byEnter);
	Invoke(&message);
}

void BTextControl::FocusAndSelectAll()
{
	// Selected first, so that the sync made on gaining the focus carries the selection. A field
	// already focused gets no such sync from MakeFocus and is synced directly.
	fText->SelectAll();
	if (fText->IsFocus())
		static_cast<TextInput*>(fText)->SyncServer();
	else
		MakeFocus(true);
}
