#pragma once
// A progress bar with two lines of text above it: the label followed by the text at the left,
// the trailing text followed by the trailing label at the right; a text too long for the room
// the trailing ones leave is cut short with an ellipsis. The value grows by the deltas
// given to Update, up to the maximum. Lives on its window's thread; callers on other threads
// lock the window first.

#include <string>

#include "kit/interface/View.h"
#include "kit/support/String.h"

class BStatusBar : public BView {
public:
	BStatusBar(BRect frame, const char* name, const char* label = nullptr,
		const char* trailingLabel = nullptr);
	~BStatusBar() override;

	// Adds delta to the value (kept within 0 and the maximum) and replaces the texts that
	// follow the labels; a null text leaves that text as it was.
	virtual void Update(float delta, const char* text = nullptr,
		const char* trailingText = nullptr);
	// Value 0, maximum 100, no texts, and the given labels.
	virtual void Reset(const char* label = nullptr, const char* trailingLabel = nullptr);
	virtual void SetMaxValue(float max);
	float MaxValue() const { return fMax; }
	float CurrentValue() const { return fValue; }
	void SetText(const char* text);
	void SetTrailingText(const char* text);
	const char* Label() const { return fLabel.String(); }
	const char* TrailingLabel() const { return fTrailingLabel.String(); }
	const char* Text() const { return fText.String(); }
	const char* TrailingText() const { return fTrailingText.String(); }
	void SetBarHeight(float height);
	float BarHeight() const { return fBarHeight; }
	void SetBarColor(rgb_color color);
	rgb_color BarColor() const { return fBarColor; }

	// Where the bar lies in the view's own coordinates.
	BRect BarFrame() const;
	void Draw(BRect updateRect) override;
	void GetPreferredSize(float* width, float* height) override;

private:
	// The longest start of the text that fits the room, with an ellipsis when cut.
	std::string Fitted(const char* text, float room) const;

	BString fLabel;
	BString fTrailingLabel;
	BString fText;
	BString fTrailingText;
	float fMax = 100;
	float fValue = 0;
	float fBarHeight = 16;
	rgb_color fBarColor = {50, 150, 255, 255};
};
