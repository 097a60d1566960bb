#pragma once
// One line of text in the view's high colour and font, aligned left, right or centre, with
// its baseline placed so that the text sits in the middle of the view's height.

#include "kit/interface/View.h"
#include "kit/support/String.h"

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

private:
	BString fText;
	alignment fAlignment = B_ALIGN_LEFT;
};
