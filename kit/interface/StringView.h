#pragma once
// One line of text in the view's high colour and font, aligned left, right or centre, with
// its baseline placed so that the text sits in the middle of the view's height. A text wider
// than the view is cut at its edge, or shortened with an ellipsis where the truncation mode
// says; Text() is always the whole text.

#include <string>

#include "kit/interface/View.h"
#include "kit/support/String.h"

enum : uint32 {
	B_TRUNCATE_END = 0,      // the end gives way: "/home/ann/do…"
	B_TRUNCATE_MIDDLE = 2,   // the middle does, so that both ends show: "/home/…/a.zip"
	B_NO_TRUNCATION = ~uint32(0),
};

class BStringView : public BView {
public:
	BStringView(BRect frame, const char* name, const char* text,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
	~BStringView() override;

	void Draw(BRect updateRect) override;
	void AttachedToWindow() override;
	void GetPreferredSize(float* width, float* height) override;

	void SetText(const char* text);
	const char* Text() const { return fText.String(); }
	void SetAlignment(alignment flag);
	alignment Alignment() const { return fAlignment; }
	void SetTruncation(uint32 mode);
	uint32 Truncation() const { return fTruncation; }
	// The text as drawn in the view's width.
	std::string ShownText() const;

private:
	BString fText;
	alignment fAlignment = B_ALIGN_LEFT;
	uint32 fTruncation = B_NO_TRUNCATION;
};
