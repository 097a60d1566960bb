#include "kit/interface/InterfaceDefs.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <cmath>

namespace {

std::array<rgb_color, 256> make_palette()
{
	std::array<rgb_color, 256> palette{};
	for (int i = 0; i < 32; i++) {
		auto level = uint8((i * 255 + 15) / 31);
		palette[size_t(i)] = make_color(level, level, level);
	}
	static constexpr uint8 kLevels[6] = {0, 51, 102, 153, 204, 255};
	for (int r = 0; r < 6; r++)
		for (int g = 0; g < 6; g++)
			for (int b = 0; b < 6; b++)
				palette[kit::cube_index(r, g, b)] = make_color(kLevels[r], kLevels[g], kLevels[b]);
	palette[248] = make_color(216, 216, 216);
	palette[249] = make_color(232, 232, 232);
	palette[250] = make_color(200, 200, 200);
	palette[251] = make_color(184, 184, 184);
	palette[252] = make_color(152, 152, 152);
	palette[253] = make_color(255, 203, 0);
	palette[254] = make_color(0, 0, 128);
	palette[255] = B_TRANSPARENT_COLOR;
	return palette;
}

const std::array<rgb_color, 256>& palette()
{
	static const std::array<rgb_color, 256> table = make_palette();
	return table;
}

}

const rgb_color& kit::palette_color(uint8 index)
{
	return palette()[index];
}

uint8 kit::nearest_palette_index(rgb_color color)
{
	// Asked for every pixel of the pictures made at start-up, and for the screen's map of
	// every 15-bit colour. Of the cube, only its nearest point can be nearest: it is found
	// channel by channel (no channel lies halfway between two of the cube's levels). The
	// grays and the last few colours are tried one by one, in the order of their indices,
	// with the cube's point in its place among them, so that a tie goes to the lowest
	// index, as trying every colour would give.
	const auto& table = palette();
	auto level = [](uint8 value) { return (int(value) + 25) / 51; };
	const int cube = cube_index(level(color.red), level(color.green), level(color.blue));
	int best = 0;
	int bestDistance = INT32_MAX;
	auto consider = [&](int i) {
		int dr = int(table[size_t(i)].red) - color.red;
		int dg = int(table[size_t(i)].green) - color.green;
		int db = int(table[size_t(i)].blue) - color.blue;
		int distance = dr * dr + dg * dg + db * db;
		if (distance < bestDistance) {
			bestDistance = distance;
			best = i;
		}
	};
	for (int i = 0; i < 32; i++)
		consider(i);
	consider(cube);
	for (int i = 248; i < 255; i++)
		consider(i);
	return uint8(best);
}

namespace {

// Colours the display server has set, packed as 0xRRGGBBAA with bit 0x100000000 set;
// 0 where the kit's own colour holds.
constexpr size_t kColorCount = B_SHADOW_COLOR + 1;
std::atomic<uint64> gServerColors[kColorCount];

}

void kit::set_ui_color(color_which which, rgb_color color)
{
	if (size_t(which) >= kColorCount)
		return;
	gServerColors[which] = (uint64(1) << 32) | (uint64(color.red) << 24)
		| (uint64(color.green) << 16) | (uint64(color.blue) << 8) | color.alpha;
}

rgb_color ui_color(color_which which)
{
	if (size_t(which) < kColorCount) {
		uint64 packed = gServerColors[which].load(std::memory_order_relaxed);
		if (packed != 0)
			return make_color(uint8(packed >> 24), uint8(packed >> 16), uint8(packed >> 8),
				uint8(packed));
	}
	switch (which) {
		case B_PANEL_BACKGROUND_COLOR:
		case B_CONTROL_BACKGROUND_COLOR:
		case B_MENU_BACKGROUND_COLOR:
			return make_color(216, 216, 216);
		case B_DOCUMENT_BACKGROUND_COLOR:
			return make_color(255, 255, 255);
		case B_CONTROL_BORDER_COLOR:
			return make_color(96, 96, 96);
		case B_CONTROL_HIGHLIGHT_COLOR:
		case B_NAVIGATION_BASE_COLOR:
		case B_MENU_SELECTED_BACKGROUND_COLOR:
			return make_color(0, 0, 229);
		case B_TOOLTIP_BACKGROUND_COLOR:
			return make_color(255, 255, 208);
		case B_SHINE_COLOR:
			return make_color(255, 255, 255);
		case B_SHADOW_COLOR:
			return make_color(0, 0, 0);
		case B_PANEL_TEXT_COLOR:
		case B_DOCUMENT_TEXT_COLOR:
		case B_CONTROL_TEXT_COLOR:
		case B_MENU_ITEM_TEXT_COLOR:
		case B_TOOLTIP_TEXT_COLOR:
			return make_color(0, 0, 0);
	}
	return make_color(0, 0, 0);
}

rgb_color tint_color(rgb_color color, float tint)
{
	auto tintOne = [tint](uint8 c) -> uint8 {
		float value;
		if (tint < 1)  // towards white
			value = c + (255 - c) * (1 - tint) / (1 - B_LIGHTEN_MAX_TINT);
		else  // towards black
			value = c * (2 - tint);
		return uint8(std::clamp(std::lround(value), 0L, 255L));
	};
	return make_color(tintOne(color.red), tintOne(color.green), tintOne(color.blue), color.alpha);
}
