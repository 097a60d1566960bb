// Turns a picture drawn as text into a C++ table of palette indices, one byte per pixel.
//
//   usage: PictureTable PICTURE.txt OUTPUT.h
//
// The text: "#" comment lines, "name NAME", "size WIDTH HEIGHT", "legend" followed by lines
// "CHARACTER INDEX [description]", then "pixels" followed by HEIGHT rows of WIDTH
// characters. Any error names the file and line and writes nothing.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Never returns, so the checks in main need no else branch. Every call comes before the output is
// opened, and an earlier table therefore survives a faulty picture.
[[noreturn]] void Fail(const std::string& file, int line, const std::string& why)
{
	std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, why.c_str());
	std::exit(1);
}

}

int main(int argc, char** argv)
{
	if (argc != 3) {
		std::fprintf(stderr, "usage: %s PICTURE.txt OUTPUT.h\n", argv[0]);
		return 2;
	}
	std::string file = argv[1];
	std::ifstream in(file);
	if (!in)
		Fail(file, 0, "cannot be read");
	std::string name;
	int width = 0, height = 0, lineNumber = 0;
	std::map<char, int> legend;
	std::vector<std::string> rows;
	// The part only changes on the words "legend" and "pixels"; it decides which lines are
	// accepted.
	enum { kHeader, kLegend, kPixels } part = kHeader;
	for (std::string line; std::getline(in, line);) {
		lineNumber++;
		// Blank lines and comments are skipped only before the pixels; after that, a "#" at the
		// start belongs to the row.
		if (part != kPixels && (line.empty() || line[0] == '#'))
			continue;
		if (part == kPixels) {
			// Blank lines may follow the last row. The size has to come before the pixels: with
			// height still 0, the first row would already be one too many.
			if (int(rows.size()) == height) {
				if (!line.empty())
					Fail(file, lineNumber, "more rows than the size says");
				continue;
			}
			if (int(line.size()) != width)
				Fail(file, lineNumber, "row of " + std::to_string(line.size())
					+ " characters, not " + std::to_string(width));
			// Each character must be in the legend by now, so the lookup when writing cannot add
			// an entry of its own.
			for (char c : line)
				if (!legend.count(c))
					Fail(file, lineNumber, std::string("character '") + c + "' not in legend");
			rows.push_back(line);
			continue;
		}
		std::istringstream words(line);
		std::string word;
		words >> word;
		// Both keywords are longer than one character and so cannot be mistaken for a legend
		// entry. Words are split at white space, so a space cannot be a legend character.
		if (word == "legend") {
			part = kLegend;
		} else if (word == "pixels") {
			part = kPixels;
		} else if (part == kHeader && word == "name") {
			words >> name;
		} else if (part == kHeader && word == "size") {
			words >> width >> height;
		} else if (part == kLegend && word.size() == 1) {
			// Stays -1 when the line has no number after the character, which the range check then
			// refuses.
			int index = -1;
			words >> index;
			if (index < 0 || index > 255)
				Fail(file, lineNumber, "palette index must be 0 to 255");
			legend[word[0]] = index;
		} else {
			Fail(file, lineNumber, "unexpected line: " + line);
		}
	}
	if (name.empty() || width <= 0 || height <= 0)
		Fail(file, lineNumber, "needs a name and a size");
	// Catches a picture that ends early; extra rows were refused while reading.
	if (int(rows.size()) != height)
		Fail(file, lineNumber, "has " + std::to_string(rows.size()) + " rows, not "
			+ std::to_string(height));
	std::ostringstream out;
	// Leaves only the file's name: "pictures/Add.txt" gives "Add.txt". Without a slash rfind
	// returns npos, and adding 1 wraps to 0, which keeps the whole string.
	out << "#pragma once\n// Made by the build from " << file.substr(file.rfind('/') + 1)
		<< "; change the picture there.\n\n#include \"kit/support/SupportDefs.h\"\n\n"
		<< "inline constexpr int32 k" << name << "Width = " << width << ";\n"
		<< "inline constexpr int32 k" << name << "Height = " << height << ";\n"
		<< "inline constexpr uint8 " << name << "[" << width * height << "] = {\n";
	for (const std::string& row : rows) {
		out << "\t";
		// Every index is followed by a comma, the last one too, which C++ allows in an
		// initialiser.
		for (char c : row)
			out << legend[c] << ",";
		out << "\n";
	}
	out << "};\n";
	std::ofstream(argv[2]) << out.str();
	return 0;
}
