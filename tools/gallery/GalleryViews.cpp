/*
 * Paints a small box picture in memory and shows it in two ways: on a page of shapes, lines, text
 * and bitmap modes, and as a four-frame loop. Both views build their pictures in the constructor,
 * own them and delete them in the destructor. The page sets pen size and drawing mode back after
 * each sample, so that one does not leak into the next.
 */
#include "tools/gallery/GalleryViews.h"

#include <cstdlib>

namespace gallery {

// The colours follow shade modulo 3, so shades 0 and 3 give the same picture, while the outline
// does not depend on the shade. The caller owns the bitmap.
BBitmap* make_box_picture(int shade)
{
	auto* bitmap = new BBitmap(BRect(0, 0, 31, 31), B_CMAP8);
	auto* bits = static_cast<uint8*>(bitmap->Bits());
	for (int y = 0; y < 32; y++) {
		for (int x = 0; x < 32; x++) {
			uint8 index = B_TRANSPARENT_MAGIC_CMAP8;
			bool lid = y >= 6 && y <= 10 && x >= 4 && x <= 27;
			bool body = y > 10 && y <= 27 && x >= 6 && x <= 25;
			bool edge = (body && (x == 6 || x == 25 || y == 27)) || (lid && (y == 6 || x == 4 || x == 27));
			if (edge)
				index = kit::grey_index(4);
			else if (lid)
				index = kit::cube_index(5, 3 + shade % 3, 0);
			else if (body)
				index = kit::cube_index(4, 2 + shade % 3, 0);
			if (body && x >= 13 && x <= 18 && y >= 14 && y <= 17)
				index = kit::cube_index(0, 2, 5);
			// The row offset comes from BytesPerRow because bitmap rows may be padded.
			bits[y * bitmap->BytesPerRow() + x] = index;
		}
	}
	return bitmap;
}

DrawingView::DrawingView(BRect frame)
	: BView(frame, "drawing", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	  fPicture(make_box_picture(0))
{
	SetViewColor(255, 255, 255);
}

DrawingView::~DrawingView()
{
	delete fPicture;
}

void DrawingView::Draw(BRect)
{
	// Shapes.
	SetHighColor(200, 30, 30);
	StrokeRect(BRect(8, 8, 47, 35));
	SetHighColor(30, 140, 30);
	FillRect(BRect(56, 8, 95, 35));
	SetHighColor(30, 60, 200);
	FillRoundRect(BRect(104, 8, 143, 35), 6, 6);
	SetHighColor(230, 160, 0);
	FillEllipse(BRect(152, 8, 191, 35));
	SetHighColor(120, 0, 160);
	FillTriangle(BPoint(220, 8), BPoint(240, 35), BPoint(200, 35));
	SetHighColor(0, 0, 0);
	SetPenSize(2);
	StrokeLine(BPoint(250, 8), BPoint(290, 35));
	SetPenSize(1);

	// One batch of lines, each with its own colour: an etched frame.
	BeginLineArray(4);
	AddLine(BPoint(8, 44), BPoint(8, 75), make_color(147, 147, 147));
	AddLine(BPoint(8, 44), BPoint(95, 44), make_color(147, 147, 147));
	AddLine(BPoint(95, 45), BPoint(95, 75), make_color(255, 255, 255));
	AddLine(BPoint(9, 75), BPoint(95, 75), make_color(255, 255, 255));
	EndLineArray();
	SetHighColor(0, 0, 0);
	DrawString("Copy", BPoint(14, 64));
	SetDrawingMode(B_OP_BLEND);
	DrawString("Blend", BPoint(54, 64));
	SetDrawingMode(B_OP_COPY);

	// The same picture in the three modes, over a striped background.
	const drawing_mode modes[] = {B_OP_COPY, B_OP_OVER, B_OP_BLEND};
	const char* names[] = {"copy", "over", "blend"};
	for (int i = 0; i < 3; i++) {
		float left = 110 + i * 60;
		// Six stripes of 6 pixels run from y 42 to 77, so the picture, at 44 to 75, has stripes
		// behind all of it.
		for (int stripe = 0; stripe < 6; stripe++) {
			SetHighColor(stripe % 2 ? make_color(180, 220, 255) : make_color(255, 230, 180));
			FillRect(BRect(left, 42 + stripe * 6, left + 41, 47 + stripe * 6));
		}
		SetLowColor(255, 255, 255);
		SetDrawingMode(modes[i]);
		DrawBitmap(fPicture, BPoint(left + 5, 44));
		SetDrawingMode(B_OP_COPY);
		SetHighColor(0, 0, 0);
		DrawString(names[i], BPoint(left + 5, 90));
	}
}

AnimationView::AnimationView(BRect frame)
	: BView(frame, "animation", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_PULSE_NEEDED)
{
	for (int i = 0; i < 4; i++)
		fFrames[i] = make_box_picture(i);
	SetViewColor(216, 216, 216);
	// Set once for every later draw. Transparent pixels leave the background alone, and as all
	// frames share one outline, each new frame fully covers the last.
	SetDrawingMode(B_OP_OVER);
}

AnimationView::~AnimationView()
{
	for (BBitmap* frame : fFrames)
		delete frame;
}

void AnimationView::Draw(BRect)
{
	DrawBitmap(fFrames[fCurrent], BPoint(0, 0));
}

void AnimationView::Pulse()
{
	fCurrent = (fCurrent + 1) % 4;
	// Drawn at once, outside Draw, over the last frame.
	Draw(Bounds());
}

}
