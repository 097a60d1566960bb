#pragma once
// The gallery's own views: one that shows every drawing call and mode, and an animation
// that advances on pulses by drawing outside Draw.

#include "kit/interface/Bitmap.h"
#include "kit/interface/View.h"

namespace gallery {

// A 32 by 32 palette picture of a box, background transparent (index 255); the shade
// moves the box's colours, as the frames of an animation do.
BBitmap* make_box_picture(int shade);

class DrawingView final : public BView {
public:
	explicit DrawingView(BRect frame);
	~DrawingView() override;
	void Draw(BRect updateRect) override;

private:
	BBitmap* fPicture;
};

class AnimationView final : public BView {
public:
	explicit AnimationView(BRect frame);
	~AnimationView() override;
	void Draw(BRect updateRect) override;
	void Pulse() override;

private:
	BBitmap* fFrames[4];
	int32 fCurrent = 0;
};

}
