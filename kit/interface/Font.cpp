/*
 * Keeps the three system fonts and forwards measuring to the display server. The public pointers
 * stay fixed while refresh_system_fonts replaces the fonts behind them, so a BFont copied earlier
 * keeps its old description. Measuring needs an installed server link.
 */
#include "kit/interface/Font.h"

#include <cmath>
#include <cstring>

#include "kit/interface/ServerProtocol.h"

namespace {

BFont gPlain{kit::FontDescription{}};
BFont gBold{kit::FontDescription{"", 12, B_BOLD_FACE, false}};
BFont gFixed{kit::FontDescription{"", 12, B_REGULAR_FACE, true}};

}

const BFont* be_plain_font = &gPlain;
const BFont* be_bold_font = &gBold;
const BFont* be_fixed_font = &gFixed;

namespace kit {

// Called when a server is installed: the system fonts become the server's.
void refresh_system_fonts(ServerLink* link)
{
	gPlain = BFont(link->DefaultFont(FontRole::Plain));
	gBold = BFont(link->DefaultFont(FontRole::Bold));
	gFixed = BFont(link->DefaultFont(FontRole::Fixed));
}

}

// Copies the plain font as it is now; a later refresh does not reach this object.
BFont::BFont()
	: fDescription(be_plain_font->Description())
{
}

void BFont::SetFamilyAndStyle(const char* family, const char* style)
{
	if (family != nullptr)
		fDescription.family = family;
	if (style != nullptr) {
		bool bold = strstr(style, "Bold") != nullptr;
		bool italic = strstr(style, "Italic") != nullptr || strstr(style, "Oblique") != nullptr;
		// The style replaces the whole face: "Bold Italic" gives 0x20 | 0x01 = 0x21, and earlier
		// bits such as underscore are dropped. A style naming neither becomes regular.
		fDescription.face = uint16((bold ? B_BOLD_FACE : 0) | (italic ? B_ITALIC_FACE : 0));
		if (fDescription.face == 0)
			fDescription.face = B_REGULAR_FACE;
	}
}

void BFont::SetSize(float size)
{
	// Zero, negative, NaN and huge sizes are ignored and the old size stays.
	if (size > 0 && size < 10000)
		fDescription.size = size;
}

void BFont::SetFace(uint16 face)
{
	fDescription.face = face;
}

float BFont::StringWidth(const char* text) const
{
	return text ? kit::server_link()->StringWidth(fDescription, text) : 0;
}

float BFont::StringWidth(const char* text, int32 length) const
{
	if (text == nullptr || length <= 0)
		return 0;
	// The length counts bytes and may exceed the text, since strnlen stops at the terminator.
	return kit::server_link()->StringWidth(fDescription, std::string_view(text, strnlen(text, size_t(length))));
}

void BFont::GetHeight(font_height* height) const
{
	*height = kit::server_link()->FontHeight(fDescription);
}

float BFont::LineHeight() const
{
	font_height height;
	GetHeight(&height);
	// Rounds the sum up once: 9.3 + 2.5 + 0 = 11.8 gives 12.
	return std::ceil(height.ascent + height.descent + height.leading);
}
