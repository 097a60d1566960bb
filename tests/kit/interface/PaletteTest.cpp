// The system palette's nearest colour, which start-up asks of every pixel of the pictures it
// derives and of every 15-bit colour for the screen's map.

#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/Screen.h"

namespace {

// Every opaque colour of the palette tried in turn; the first of the nearest wins.
uint8 nearest_by_trying_all(rgb_color color)
{
	int best = 0;
	int bestDistance = INT_MAX;
	for (int i = 0; i < 255; i++) {
		const rgb_color& c = kit::palette_color(uint8(i));
		int dr = int(c.red) - color.red, dg = int(c.green) - color.green,
			db = int(c.blue) - color.blue;
		int distance = dr * dr + dg * dg + db * db;
		if (distance < bestDistance) {
			bestDistance = distance;
			best = i;
		}
	}
	return uint8(best);
}

}

TEST(Palette, TheNearestIndexIsTheFirstOfTheNearestColours)
{
	std::vector<rgb_color> colours;
	for (int i = 0; i < 256; i++) {
		colours.push_back(make_color(uint8(i), uint8(i), uint8(i)));
		colours.push_back(kit::palette_color(uint8(i)));
	}
	std::mt19937 random(7);
	for (int i = 0; i < 100000; i++)
		colours.push_back(make_color(uint8(random()), uint8(random()), uint8(random())));
	for (rgb_color colour : colours)
		ASSERT_EQ(kit::nearest_palette_index(colour), nearest_by_trying_all(colour))
			<< int(colour.red) << "," << int(colour.green) << "," << int(colour.blue);
	// The screen's map of every 15-bit colour agrees.
	const color_map* map = BScreen().ColorMap();
	for (int i = 0; i < 32768; i++) {
		auto expand = [](int v) { return uint8((v << 3) | (v >> 2)); };
		rgb_color colour = make_color(expand((i >> 10) & 31), expand((i >> 5) & 31),
			expand(i & 31));
		ASSERT_EQ(map->index_map[i], nearest_by_trying_all(colour)) << i;
	}
}
