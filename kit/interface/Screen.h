#pragma once
// The screen: its frame and the colour map of the system palette (see InterfaceDefs.h).

#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Rect.h"

class BWindow;

struct color_map {
	int32 id = 0;
	rgb_color color_list[256];
	uint8 inversion_map[256];
	// The nearest palette index of every 15-bit colour, index (r >> 3) << 10 | (g >> 3) << 5 | b >> 3.
	uint8 index_map[32768];
};

class BScreen {
public:
	BScreen() = default;
	explicit BScreen(BWindow*) {}

	bool IsValid() const { return true; }
	BRect Frame() const;
	color_space ColorSpace() const { return B_RGB32; }

	const color_map* ColorMap() const;
	// The nearest palette index; B_TRANSPARENT_MAGIC_CMAP8 only for B_TRANSPARENT_COLOR itself.
	uint8 IndexForColor(rgb_color color) const;
	uint8 IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255) const
	{
		return IndexForColor(make_color(red, green, blue, alpha));
	}
	rgb_color ColorForIndex(uint8 index) const;
	uint8 InvertIndex(uint8 index) const;
};
