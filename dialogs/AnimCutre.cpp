/*
 * Steps through a set of bitmaps, one per window pulse. AddFrame fills the list, Pulse has Avanza
 * pick the next frame, and Draw paints whichever was picked last. The destructor deletes them all.
 */
#include "dialogs/AnimCutre.h"

#include <cstdio>

#include "kit/interface/Bitmap.h"

AnimCutre::AnimCutre(BRect frame)
	:
	BView(frame, "Animator", B_FOLLOW_NONE, B_WILL_DRAW | B_PULSE_NEEDED)
{
	SetViewColor(216, 216, 216, 255);
	SetLowColor(216, 216, 216, 0);
	// Over: the frames' transparent pixels leave the background showing.
	SetDrawingMode(B_OP_OVER);
	Show();
}

AnimCutre::~AnimCutre()
{
	printf("Eliminando animación\n");
	fflush(stdout);
	for (BBitmap* frame : frames)
		delete frame;
}

void AnimCutre::AddFrame(BBitmap* frame)
{
	if (frame == nullptr)
		return;
	frames.insert(frames.begin() + numFrames, frame);
	numFrames++;
}

const BBitmap* AnimCutre::FrameAt(int32 index) const
{
	return index >= 0 && index < numFrames ? frames[size_t(index)] : nullptr;
}

void AnimCutre::Pulse()
{
	if (numFrames > 0)
		Avanza();
}

void AnimCutre::Avanza()
{
	if (numFrames == 0)
		return;
	// Raised before use, so with three frames the pulses show 1, 2, 0, and so on.
	current++;
	if (current >= numFrames)
		current = 0;
	shown = frames[size_t(current)];
	Draw(Bounds());
}

void AnimCutre::Draw(BRect)
{
	if (shown != nullptr)
		DrawBitmap(shown, BPoint(0, 0));
}
