#pragma once
// The Help window: the manual page's text (data/veskzip.1, read by the build), laid out in
// the window's width with its headings and terms in bold, scrolled by its bar, the wheel and
// the keys. One at a time: the application makes it, or brings it to the front. Its name is
// "Help"; the desktop shows "VeskZip Help".

#include <string>
#include <vector>

#include "kit/interface/View.h"
#include "kit/interface/Window.h"

class BScrollBar;

class HelpWindow final : public BWindow {
public:
	HelpWindow();

	static constexpr const char* kName = "Help";
	static constexpr const char* kShownTitle = "VeskZip Help";
};

// The manual, as lines of the view's width. Lives on the Help window's thread.
class ManualView final : public BView {
public:
	explicit ManualView(BRect frame);

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void FrameResized(float width, float height) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MouseDown(BPoint where) override;

	struct Line {
		std::string text;
		float left;
		float baseline;
		bool bold;
	};
	// The lines as laid out for the view's width, top to bottom.
	const std::vector<Line>& Lines() const { return fLines; }
	float TextHeight() const { return fHeight; }

private:
	void Layout(float width);
	void UpdateScrollBar();
	BScrollBar* Bar() const;

	std::vector<Line> fLines;
	float fLaidOutWidth = -1;
	float fHeight = 0;
	float fLineHeight = 16;
};
