/*
 * Answers questions about the screen's frame and palette, building the colour tables once, on
 * first use.
 */
#include "kit/interface/Screen.h"

#include "kit/interface/ServerProtocol.h"

namespace {

color_map* make_map()
{
	auto* map = new color_map;
	for (int i = 0; i < 256; i++)
		map->color_list[i] = kit::palette_color(uint8(i));
	for (int i = 0; i < 256; i++) {
		rgb_color c = map->color_list[i];
		// Index 0, black, inverts to white, found at index 31. The transparent index maps to
		// itself.
		map->inversion_map[i] = i == B_TRANSPARENT_MAGIC_CMAP8 ? uint8(i)
			: kit::nearest_palette_index(make_color(255 - c.red, 255 - c.green, 255 - c.blue));
	}
	for (int i = 0; i < 32768; i++) {
		// Repeats the top bits at the bottom so that the full range is reached: 31 becomes 255 and
		// 16 becomes 132.
		auto expand = [](int v) { return uint8((v << 3) | (v >> 2)); };
		map->index_map[i] = kit::nearest_palette_index(
			make_color(expand((i >> 10) & 31), expand((i >> 5) & 31), expand(i & 31)));
	}
	return map;
}

}

BRect BScreen::Frame() const
{
	return kit::server_link()->ScreenFrame();
}

const color_map* BScreen::ColorMap() const
{
	static const color_map* map = make_map();
	return map;
}

uint8 BScreen::IndexForColor(rgb_color color) const
{
	// The nearest search stops at index 254, so the transparent colour must be caught first.
	if (color == B_TRANSPARENT_COLOR)
		return B_TRANSPARENT_MAGIC_CMAP8;
	return kit::nearest_palette_index(color);
}

rgb_color BScreen::ColorForIndex(uint8 index) const
{
	return kit::palette_color(index);
}

uint8 BScreen::InvertIndex(uint8 index) const
{
	return ColorMap()->inversion_map[index];
}
