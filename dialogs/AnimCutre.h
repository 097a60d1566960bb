#pragma once
// The progress window's animation: a view that shows its frames one after the other, one
// per pulse, drawn over each other without erasing (the frames of a set cover the same
// pixels). Until the first pulse it shows only its background. It owns its frames. Lives
// on its window's thread.

#include <vector>

#include "kit/interface/View.h"

class BBitmap;

class AnimCutre final : public BView {
public:
	explicit AnimCutre(BRect frame);
	~AnimCutre() override;

	// The frame goes last in the order; the animation keeps it.
	void AddFrame(BBitmap* frame);
	// The next frame (after the last, the first), drawn at once.
	void Avanza();

	void Draw(BRect updateRect) override;
	void Pulse() override;

	int32 CountFrames() const { return numFrames; }
	int32 CurrentFrame() const { return current; }
	const BBitmap* Shown() const { return shown; }
	const BBitmap* FrameAt(int32 index) const;

private:
	int32 numFrames = 0;
	int32 current = 0;
	BBitmap* shown = nullptr;
	std::vector<BBitmap*> frames;
};
