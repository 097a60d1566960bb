#pragma once
// A toolbar button that draws itself: a 32 by 32 picture over a short label, in an etched
// frame, with a pressed look (a darker picture one pixel down and right, a sunken frame) and
// a disabled one (a grey picture, a faded label). Both derived pictures are made once, from
// the picture given. It repaints only when its value or enabled state changed or the window
// updates it for another reason; a paint it skips leaves its last look on screen. Lives on
// its window's thread.

#include <memory>
#include <string>

#include "kit/interface/Button.h"

class BBitmap;

class BTN final : public BButton {
public:
	// The frame fixes only the top-left corner: the button takes its preferred size. The
	// picture stays the caller's and must outlive the button; the message is the button's.
	BTN(BRect frame, const char* name, const char* label, BBitmap* icon, BMessage* message);
	~BTN() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	// Ten margins wide and five high beyond the picture: 51 by 51 for 32 by 32.
	void GetPreferredSize(float* width, float* height) override;
	void ResizeToPreferred() override;

	const BBitmap* Icon() const { return icon; }
	const BBitmap* PressedIcon() const { return pressedIcon.get(); }
	const BBitmap* DisabledIcon() const { return disabledIcon.get(); }
	const char* ButtonLabel() const { return label.c_str(); }

	// The colour of a pixel in the pressed picture (each component 25 darker, 0 at least)
	// and in the disabled one (the grey as bright as its green); alpha is kept.
	static rgb_color PressedColor(rgb_color color);
	static rgb_color DisabledColor(rgb_color color);

	// x 2, y 4: where the picture sits and how large the button is around it.
	static const BPoint buttonMargin;

private:
	void Haz_btnIconoPres();
	void Haz_btnIconoBW();
	void PintaBoton();
	void Repaint();

	BBitmap* icon;
	std::unique_ptr<BBitmap> pressedIcon;
	std::unique_ptr<BBitmap> disabledIcon;
	std::string label;
	bool pointerInside = false;
	// The value and disabled state at the last paint; ones that never occur at first, so
	// that the first paint always happens.
	int32 lastValue = 2;
	int32 lastDisabled = 3;
	bool fRepaintAsked = false;  // its own repaint, not the window's
};
