/*
 * Builds and paints the inside of the question window. The constructor fills the bitmap from the
 * picture table and sets up a read-only text view, sized from the frame it is given; Draw then
 * paints the band first and the picture over it.
 */
#include "dialogs/MiDialView.h"

#include "dialogs/pictures/OverFile.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/TextView.h"

namespace {

const rgb_color GRIS_FONDO = {217, 217, 217, 0};
const rgb_color GRIS_BANDA = {193, 193, 193, 0};

}

MiDialView::MiDialView(BRect frame, const char* text)
	: BView(frame, "view", B_FOLLOW_ALL, B_WILL_DRAW | B_FRAME_EVENTS),
	  icon(std::make_unique<BBitmap>(BRect(0, 0, kOverFileWidth - 1, kOverFileHeight - 1),
		  B_CMAP8))
{
	SetViewColor(GRIS_FONDO);
	// One call copies the whole table, so the picture's width must be a multiple of four: bitmap
	// rows are padded to four bytes.
	icon->SetBits(OverFile, int32(sizeof OverFile), 0, B_CMAP8);
	BRect bounds = Bounds();
	float width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
	textView = new BTextView(BRect(45, 10, width - 5, height - 30), "_text_",
		BRect(0, 0, width - 50, height - 40), B_FOLLOW_ALL, B_WILL_DRAW | B_FRAME_EVENTS);
	textView->SetViewColor(GRIS_FONDO);
	AddChild(textView);
	textView->SetWordWrap(true);
	textView->MakeEditable(false);
	textView->SetText(text);
}

MiDialView::~MiDialView() = default;

void MiDialView::Draw(BRect updateRect)
{
	BView::Draw(updateRect);
	SetDrawingMode(B_OP_COPY);
	SetLowColor(GRIS_BANDA);
	BRect bounds = Bounds();
	FillRect(BRect(0, 0, 30, bounds.bottom - bounds.top), B_SOLID_LOW);
	// Over mode skips the transparent pixels, so the band shows through around the picture.
	SetDrawingMode(B_OP_OVER);
	DrawBitmap(icon.get(), BPoint(10, 10));
}
