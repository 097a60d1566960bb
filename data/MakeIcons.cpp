// Makes the desktop's icons of the program from its own pictures (dialogs/pictures/VeskZip16
// and VeskZip32): PNG files at 16, 32, 48, 128 and 256 pixels and a scalable SVG.
//
//   usage: MakeIcons FOLDER
//
// 16 and 32 are the pictures as drawn; 128 and 256 are the 32 enlarged pixel by pixel, as
// pixel pictures are; 48, one and a half times the 32, averages the part of each drawn pixel
// that falls in each of its own. The SVG draws the 32 as squares, one per run of a colour.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include <zlib.h>

#include "dialogs/pictures/VeskZip16.h"
#include "dialogs/pictures/VeskZip32.h"
#include "kit/interface/InterfaceDefs.h"

namespace {

struct Pixel {
	double r = 0, g = 0, b = 0, a = 0;  // 0 to 1, not premultiplied
};

struct Image {
	int width = 0;
	std::vector<Pixel> pixels;  // rows top to bottom
	const Pixel& At(int x, int y) const { return pixels[size_t(y * width + x)]; }
};

Image FromPicture(const uint8* indices, int size)
{
	Image image{size, std::vector<Pixel>(size_t(size * size))};
	for (int i = 0; i < size * size; i++) {
		if (indices[i] == B_TRANSPARENT_MAGIC_CMAP8)
			continue;
		rgb_color c = kit::palette_color(indices[i]);
		image.pixels[size_t(i)] = {c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1};
	}
	return image;
}

// Each new pixel takes the drawn pixels under it, weighted by how much of each it covers
// (colours weighted by their opacity, so that transparent pixels lend no colour).
Image Resampled(const Image& from, int size)
{
	Image to{size, std::vector<Pixel>(size_t(size * size))};
	double scale = double(from.width) / size;
	for (int y = 0; y < size; y++) {
		for (int x = 0; x < size; x++) {
			double x0 = x * scale, x1 = (x + 1) * scale, y0 = y * scale, y1 = (y + 1) * scale;
			Pixel sum;
			for (int sy = int(std::floor(y0)); sy < int(std::ceil(y1)) && sy < from.width; sy++) {
				double h = std::min(y1, sy + 1.0) - std::max(y0, double(sy));
				for (int sx = int(std::floor(x0)); sx < int(std::ceil(x1)) && sx < from.width;
						sx++) {
					double w = (std::min(x1, sx + 1.0) - std::max(x0, double(sx))) * h;
					const Pixel& p = from.At(sx, sy);
					sum.r += p.r * p.a * w;
					sum.g += p.g * p.a * w;
					sum.b += p.b * p.a * w;
					sum.a += p.a * w;
				}
			}
			double area = scale * scale;
			Pixel& out = to.pixels[size_t(y * size + x)];
			out.a = sum.a / area;
			if (sum.a > 0)
				out = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, out.a};
		}
	}
	return to;
}

uint8 Byte(double value)
{
	return uint8(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

void Chunk(std::string* png, const char* type, const std::string& data)
{
	auto put32 = [png](uint32_t value) {
		for (int shift = 24; shift >= 0; shift -= 8)
			png->push_back(char((value >> shift) & 0xff));
	};
	put32(uint32_t(data.size()));
	std::string typed = std::string(type, 4) + data;
	png->append(typed);
	put32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

bool WritePng(const Image& image, const std::string& path)
{
	// 8 bits per channel, RGBA, each row led by filter type 0.
	std::string rows;
	for (int y = 0; y < image.width; y++) {
		rows.push_back(0);
		for (int x = 0; x < image.width; x++) {
			const Pixel& p = image.At(x, y);
			for (double channel : {p.r, p.g, p.b, p.a})
				rows.push_back(char(Byte(channel)));
		}
	}
	uLongf packedSize = compressBound(uLong(rows.size()));
	std::string packed(packedSize, '\0');
	if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
			reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()), 9) != Z_OK)
		return false;
	packed.resize(packedSize);
	std::string header;
	for (uint32_t value : {uint32_t(image.width), uint32_t(image.width)})
		for (int shift = 24; shift >= 0; shift -= 8)
			header.push_back(char((value >> shift) & 0xff));
	header += std::string("\x08\x06\x00\x00\x00", 5);
	std::string png = "\x89PNG\r\n\x1a\n";
	Chunk(&png, "IHDR", header);
	Chunk(&png, "IDAT", packed);
	Chunk(&png, "IEND", "");
	std::ofstream out(path, std::ios::binary);
	out << png;
	return bool(out);
}

bool WriteSvg(const uint8* indices, int size, const std::string& path)
{
	std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
		"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(size)
		+ "\" height=\"" + std::to_string(size) + "\" viewBox=\"0 0 " + std::to_string(size) + " "
		+ std::to_string(size) + "\" shape-rendering=\"crispEdges\">\n";
	for (int y = 0; y < size; y++) {
		for (int x = 0; x < size;) {
			uint8 index = indices[y * size + x];
			int run = 1;
			while (x + run < size && indices[y * size + x + run] == index)
				run++;
			if (index != B_TRANSPARENT_MAGIC_CMAP8) {
				rgb_color c = kit::palette_color(index);
				char colour[8];
				snprintf(colour, sizeof colour, "#%02x%02x%02x", c.red, c.green, c.blue);
				svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y)
					+ "\" width=\"" + std::to_string(run) + "\" height=\"1\" fill=\"" + colour
					+ "\"/>\n";
			}
			x += run;
		}
	}
	svg += "</svg>\n";
	std::ofstream out(path);
	out << svg;
	return bool(out);
}

}

int main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
		return 2;
	}
	std::string folder = argv[1];
	Image small = FromPicture(VeskZip16, kVeskZip16Width);
	Image drawn = FromPicture(VeskZip32, kVeskZip32Width);
	struct Made {
		int size;
		Image image;
	};
	std::vector<Made> made{{16, small}, {32, drawn}, {48, Resampled(drawn, 48)}};
	for (int size : {128, 256}) {
		Image big{size, std::vector<Pixel>(size_t(size * size))};
		int times = size / drawn.width;
		for (int y = 0; y < size; y++)
			for (int x = 0; x < size; x++)
				big.pixels[size_t(y * size + x)] = drawn.At(x / times, y / times);
		made.push_back({size, big});
	}
	for (const Made& icon : made) {
		std::string path = folder + "/veskzip-" + std::to_string(icon.size) + ".png";
		if (!WritePng(icon.image, path)) {
			fprintf(stderr, "MakeIcons: cannot write %s\n", path.c_str());
			return 1;
		}
	}
	if (!WriteSvg(VeskZip32, kVeskZip32Width, folder + "/veskzip.svg")) {
		fprintf(stderr, "MakeIcons: cannot write %s/veskzip.svg\n", folder.c_str());
		return 1;
	}
	return 0;
}
