/*
 * Paints a picture button by hand and skips paints that would change nothing. The constructor
 * derives the pressed and disabled pictures from the icon, then sizes the button around it. Draw
 * hands over to PintaBoton, which compares value and enabled state with those recorded at the last
 * paint and returns early when they match. Repaint marks an invalidation as the button's own, so
 * that PintaBoton can tell it from a window update.
 */
#include "dialogs/BTN.h"

#include <cmath>
#include <functional>

#include "kit/interface/Bitmap.h"
#include "kit/interface/Screen.h"
#include "kit/interface/Window.h"

namespace {

const rgb_color BLANCO_PURO = {255, 255, 255, 0};
const rgb_color GRIS_OSCURO = {96, 96, 96, 0};
const rgb_color GRIS_SOMBRA = {147, 147, 147, 0};
const rgb_color GRIS_FONDO_BOTON = {232, 232, 232, 0};
const rgb_color GRIS_FONDO_BOTON_PRES = {200, 200, 200, 0};

// How much darker the pressed picture is, per component.
const int kPressedDarkening = 25;

int32 characters(const std::string& text)
{
	// UTF-8 continuation bytes (10xxxxxx) are not counted, so a two-byte letter such as ñ counts
	// once.
	int32 count = 0;
	for (char c : text)
		count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
	return count;
}

// The picture with every pixel but the background (the top-left one's index) recoloured.
std::unique_ptr<BBitmap> derive(const BBitmap* icon, const std::function<rgb_color(rgb_color)>& recolour)
{
	auto derived = std::make_unique<BBitmap>(icon->Bounds(), icon->ColorSpace());
	// For an invalid picture, or one not in B_CMAP8, the new bitmap goes back with no pixels
	// written.
	if (!icon->IsValid() || icon->ColorSpace() != B_CMAP8)
		return derived;
	BScreen screen;
	const color_map* map = screen.ColorMap();
	const auto* source = static_cast<const uint8*>(icon->Bits());
	auto* target = static_cast<uint8*>(derived->Bits());
	uint8 background = source[0];
	for (int32 y = 0; y < icon->Height(); y++) {
		for (int32 x = 0; x < icon->Width(); x++) {
			// Rows may be padded, so the offset uses BytesPerRow; both bitmaps have the same
			// bounds and colour space, so it serves both.
			int32 at = y * icon->BytesPerRow() + x;
			uint8 index = source[at];
			target[at] = index == background ? index
				: screen.IndexForColor(recolour(map->color_list[index]));
		}
	}
	return derived;
}

}

const BPoint BTN::buttonMargin(2, 4);

BTN::BTN(BRect frame, const char* name, const char* label, BBitmap* icon, BMessage* message)
	:
	BButton(frame, name, " ", message, B_FOLLOW_NONE, B_WILL_DRAW),
	icon(icon),
	label(label ? label : "")
{
	// These need the icon, which the initialiser list has already set. The base class gets a blank
	// label because PintaBoton draws the real one.
	Haz_btnIconoPres();
	Haz_btnIconoBW();
	lastValue = 2;
	lastDisabled = 3;
	ResizeToPreferred();
}

BTN::~BTN() = default;

void BTN::AttachedToWindow()
{
	BButton::AttachedToWindow();
	// The button paints all of itself; what it painted last stays when it skips a paint.
	SetViewColor(B_TRANSPARENT_COLOR);
}

rgb_color BTN::PressedColor(rgb_color c)
{
	// Compared before subtracting, since uint8 would wrap: 10 gives 0, not 241, and 200 gives 175.
	auto lower = [](uint8 v) { return uint8(v > kPressedDarkening ? v - kPressedDarkening : 0); };
	return make_color(lower(c.red), lower(c.green), lower(c.blue), c.alpha);
}

rgb_color BTN::DisabledColor(rgb_color c)
{
	return make_color(c.green, c.green, c.green, c.alpha);
}

void BTN::Haz_btnIconoPres()
{
	if (icon != nullptr)
		pressedIcon = derive(icon, &PressedColor);
}

void BTN::Haz_btnIconoBW()
{
	if (icon != nullptr)
		disabledIcon = derive(icon, &DisabledColor);
}

void BTN::GetPreferredSize(float* width, float* height)
{
	float w = 10, h = 10;
	if (icon != nullptr) {
		BRect bounds = icon->Bounds();
		// Bounds are inclusive: right minus left is 31 for a picture 32 wide, and 2 * 10 + 31
		// makes 51.
		w = buttonMargin.x * 10 + (bounds.right - bounds.left);
		h = buttonMargin.y * 5 + (bounds.bottom - bounds.top);
	}
	if (width)
		*width = w;
	if (height)
		*height = h;
}

void BTN::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void BTN::Draw(BRect)
{
	PintaBoton();
}

void BTN::MouseMoved(BPoint, uint32 transit, const BMessage*)
{
	if (transit == B_EXITED_VIEW) {
		// Only entering or leaving asks for a repaint; further moves inside do not.
		if (pointerInside) {
			pointerInside = false;
			Repaint();
		}
	} else if (!pointerInside) {
		pointerInside = true;
		Repaint();
	}
}

void BTN::Repaint()
{
	fRepaintAsked = true;
	Invalidate();
}

void BTN::PintaBoton()
{
	// A paint the button asked for itself is no update of the window: it happens only when
	// the look would change.
	bool updatePending = Window() != nullptr && Window()->NeedsUpdate() && !fRepaintAsked;
	// Cleared before the early return, so that a request which changes nothing does not make a
	// later window update pass for the button's own.
	fRepaintAsked = false;
	int32 disabled = IsEnabled() ? 0 : 1;
	bool pressed = Value() != 0;
	if (!updatePending && (pressed ? 1 : 0) == lastValue && disabled == lastDisabled)
		return;

	BRect b = Bounds();
	float L = b.left, T = b.top, R = b.right, B = b.bottom;
	SetDrawingMode(B_OP_COPY);
	SetLowColor(pressed ? GRIS_FONDO_BOTON_PRES : GRIS_FONDO_BOTON);
	FillRect(b, B_SOLID_LOW);

	BPoint picture(buttonMargin.x + 10, buttonMargin.y);
	// Each character is taken for a ninth of the button's width.
	int32 width = int32(R * float(characters(label)) / 9);
	// With R at 51, four characters give a width of 22 and the label starts at 14, both cut down
	// to whole pixels.
	int32 labelX = int32((R - float(width)) * 0.5f);
	if (pressed) {
		SetDrawingMode(B_OP_OVER);
		DrawBitmap(pressedIcon.get(), picture + BPoint(1, 1));
		SetDrawingMode(B_OP_COPY);
		DrawString(label.c_str(), BPoint(float(labelX + 1), 48));
		lastValue = 1;
		lastDisabled = 0;
	} else if (!disabled) {
		SetDrawingMode(B_OP_OVER);
		DrawBitmap(icon, picture);
		SetDrawingMode(B_OP_COPY);
		lastValue = 0;
		lastDisabled = 0;
		DrawString(label.c_str(), BPoint(float(labelX), 47));
	} else {
		SetDrawingMode(B_OP_BLEND);
		DrawBitmap(disabledIcon.get(), picture);
		lastValue = 0;
		lastDisabled = 1;
		DrawString(label.c_str(), BPoint(float(labelX), 47));
	}

	rgb_color dark = pressed ? GRIS_OSCURO : GRIS_SOMBRA;
	// Four dark lines and two white outer ones, plus two white inner ones when not pressed; the
	// count must cover each AddLine up to EndLineArray.
	BeginLineArray(pressed ? 6 : 8);
	AddLine(BPoint(L, T + 1), BPoint(L, B - 2), dark);
	AddLine(BPoint(L + 1, T), BPoint(R - 2, T), dark);
	AddLine(BPoint(R - 1, T + 1), BPoint(R - 1, B - 2), dark);
	AddLine(BPoint(L + 1, B - 1), BPoint(R - 2, B - 1), dark);
	if (!pressed) {
		AddLine(BPoint(L + 1, T + 2), BPoint(L + 1, B - 2), BLANCO_PURO);
		AddLine(BPoint(L + 2, T + 1), BPoint(R - 2, T + 1), BLANCO_PURO);
	}
	AddLine(BPoint(R, T + 2), BPoint(R, B - 1), BLANCO_PURO);
	AddLine(BPoint(L + 2, B), BPoint(R - 1, B), BLANCO_PURO);
	EndLineArray();
}
