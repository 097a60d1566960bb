#pragma once
// A font: family, style, size and face. Widths and heights come from the display server
// (its font metrics, or a fixed advance when headless) and are answered on the caller's thread.

#include <string>
#include <string_view>

#include "kit/support/SupportDefs.h"

struct font_height {
	float ascent = 0;
	float descent = 0;
	float leading = 0;
};

enum : uint16 {
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040,
};

// Which parts of a font SetFont changes.
enum : uint32 {
	B_FONT_FAMILY_AND_STYLE = 0x0001,
	B_FONT_SIZE = 0x0002,
	B_FONT_FACE = 0x0100,
	B_FONT_ALL = 0x01ff,
};

namespace kit {
// The description of a font as the display server gets it.
struct FontDescription {
	std::string family;     // empty: the desktop's default family
	float size = 12;        // pixels
	uint16 face = B_REGULAR_FACE;
	bool fixed = false;     // a fixed-width family
	bool operator==(const FontDescription&) const = default;
};
}

class BFont {
public:
	BFont();  // the plain system font
	BFont(const BFont& font) = default;
	BFont& operator=(const BFont& font) = default;
	explicit BFont(const kit::FontDescription& described) : fDescription(described) {}

	void SetFamilyAndStyle(const char* family, const char* style);
	void SetSize(float size);
	float Size() const { return fDescription.size; }
	void SetFace(uint16 face);
	uint16 Face() const { return fDescription.face; }
	const char* Family() const { return fDescription.family.c_str(); }
	bool IsFixed() const { return fDescription.fixed; }

	float StringWidth(const char* text) const;
	float StringWidth(const char* text, int32 length) const;
	void GetHeight(font_height* height) const;
	// The height of one line of text, ascent, descent and leading, in whole pixels.
	float LineHeight() const;

	const kit::FontDescription& Description() const { return fDescription; }
	bool operator==(const BFont& other) const { return fDescription == other.fDescription; }

private:
	kit::FontDescription fDescription;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
