#pragma once
// Text laid out in a text rectangle (in the view's coordinates), wrapped at word boundaries
// when word wrap is on; lines that do not fit the view are cut off. Editable text takes typed
// keys at the caret; selectable text takes a selection by the pointer or by Select().

#include <vector>

#include "kit/interface/View.h"
#include "kit/support/String.h"

class BTextView : public BView {
public:
	BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BTextView() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void FrameResized(float width, float height) override;
	void MakeFocus(bool focus = true) override;

	void SetText(const char* text);
	void SetText(const char* text, int32 length);
	const char* Text() const { return fText.String(); }
	int32 TextLength() const { return fText.Length(); }
	void Insert(const char* text);
	void Insert(int32 offset, const char* text, int32 length);
	void Delete(int32 start, int32 finish);
	void Delete();  // the selection

	void SetTextRect(BRect rect);
	BRect TextRect() const { return fTextRect; }
	void SetWordWrap(bool wrap);
	bool DoesWordWrap() const { return fWordWrap; }
	void MakeEditable(bool editable = true) { fEditable = editable; }
	bool IsEditable() const { return fEditable; }
	void MakeSelectable(bool selectable = true);
	bool IsSelectable() const { return fSelectable; }
	void SetAlignment(alignment flag);
	alignment Alignment() const { return fAlignment; }

	void Select(int32 start, int32 finish);
	void SelectAll() { Select(0, TextLength()); }
	void GetSelection(int32* start, int32* finish) const;

	// The laid-out lines, as byte offsets into the text.
	int32 CountLines() const;
	int32 LineStart(int32 line) const;
	// The byte offset nearest to a point in view coordinates.
	int32 OffsetAt(BPoint point) const;

private:
	void Layout() const;
	// Where a line that starts a word too wide for it ends inside the word.
	size_t BreakInWord(const std::string& text, size_t start, size_t end, float limit) const;

	BString fText;
	BRect fTextRect;
	bool fWordWrap = false;
	bool fEditable = true;
	bool fSelectable = true;
	alignment fAlignment = B_ALIGN_LEFT;
	int32 fSelStart = 0;
	int32 fSelEnd = 0;
	mutable std::vector<int32> fLineStarts;
	mutable bool fLayoutValid = false;
};
