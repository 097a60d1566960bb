/*
 * Translates values between the kit's types and Qt's: colours, rectangles, points, text, fonts,
 * mouse buttons, modifiers, key presses and bitmaps. The functions keep no state between calls and
 * do not depend on any order. The key mapping works by precedence, named keys before text, and the
 * bitmap conversion checks each read against the length of the data.
 */
#include "kit/server/QtConvert.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <cmath>

namespace kit::qt {

QColor to_qcolor(rgb_color color, bool useAlpha)
{
	return QColor(color.red, color.green, color.blue, useAlpha ? color.alpha : 255);
}

QRectF to_qrect(const BRect& rect)
{
	// A kit rectangle from 0 to 9 has a Width() of 9 but covers ten pixels, hence the added one.
	return QRectF(rect.left, rect.top, rect.Width() + 1, rect.Height() + 1);
}

QRectF to_outline(const BRect& rect)
{
	// No added one here: a one-pixel pen along this path already reaches the last column and row,
	// so 0 to 9 stays nine wide.
	return QRectF(rect.left, rect.top, rect.Width(), rect.Height());
}

QPointF to_qpoint(BPoint point)
{
	return QPointF(point.x, point.y);
}

BPoint to_point(QPointF point)
{
	// Floor rather than a cast: -0.5 must become -1, where truncation would give 0 and pull a
	// point just outside the left or top edge inside.
	return BPoint(float(std::floor(point.x())), float(std::floor(point.y())));
}

QString to_qstring(std::string_view text)
{
	return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QFont to_qfont(const FontDescription& described)
{
	// A family named below replaces this font, so the system's fixed font stays only when the
	// description names none.
	QFont font = described.fixed ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
	if (!described.family.empty())
		font.setFamily(QString::fromStdString(described.family));
	// Qt needs a positive whole pixel size: 12.5 becomes 13, while 0.3 rounds to 0 and is raised
	// to 1.
	font.setPixelSize(std::max(1, int(std::lround(described.size))));
	font.setBold((described.face & B_BOLD_FACE) != 0);
	font.setItalic((described.face & B_ITALIC_FACE) != 0);
	font.setUnderline((described.face & B_UNDERSCORE_FACE) != 0);
	font.setStrikeOut((described.face & B_STRIKEOUT_FACE) != 0);
	return font;
}

FontDescription to_description(const QFont& font, FontRole role)
{
	FontDescription described;
	described.family = font.family().toStdString();
	// A font set in points reports -1 as its own pixel size; QFontInfo gives the size of the font
	// actually matched.
	QFontInfo info(font);
	described.size = float(info.pixelSize() > 0 ? info.pixelSize() : 12);
	described.face = role == FontRole::Bold ? B_BOLD_FACE : B_REGULAR_FACE;
	described.fixed = role == FontRole::Fixed;
	return described;
}

uint32 to_buttons(Qt::MouseButtons buttons)
{
	uint32 result = 0;
	if (buttons & Qt::LeftButton)
		result |= B_PRIMARY_MOUSE_BUTTON;
	if (buttons & Qt::RightButton)
		result |= B_SECONDARY_MOUSE_BUTTON;
	if (buttons & Qt::MiddleButton)
		result |= B_TERTIARY_MOUSE_BUTTON;
	return result;
}

uint32 to_modifiers(Qt::KeyboardModifiers modifiers)
{
	uint32 result = 0;
	if (modifiers & Qt::ShiftModifier)
		result |= B_SHIFT_KEY;
	// The command key of the original desktop is Ctrl here.
	if (modifiers & Qt::ControlModifier)
		result |= B_COMMAND_KEY;
	if (modifiers & Qt::AltModifier)
		result |= B_OPTION_KEY;
	if (modifiers & Qt::MetaModifier)
		result |= B_MENU_KEY;
	return result;
}

std::string to_key_bytes(const QKeyEvent& event)
{
	switch (event.key()) {
		case Qt::Key_Return:
		case Qt::Key_Enter:
			return std::string(1, char(B_ENTER));
		case Qt::Key_Escape:
			return std::string(1, char(B_ESCAPE));
		case Qt::Key_Backspace:
			return std::string(1, char(B_BACKSPACE));
		// Shift+Tab arrives from Qt as Backtab. Both give the same byte, so only the modifiers
		// tell them apart.
		case Qt::Key_Tab:
		case Qt::Key_Backtab:
			return std::string(1, char(B_TAB));
		case Qt::Key_Delete:
			return std::string(1, char(B_DELETE));
		case Qt::Key_Left:
			return std::string(1, char(B_LEFT_ARROW));
		case Qt::Key_Right:
			return std::string(1, char(B_RIGHT_ARROW));
		case Qt::Key_Up:
			return std::string(1, char(B_UP_ARROW));
		case Qt::Key_Down:
			return std::string(1, char(B_DOWN_ARROW));
		case Qt::Key_Home:
			return std::string(1, char(B_HOME));
		case Qt::Key_End:
			return std::string(1, char(B_END));
		case Qt::Key_PageUp:
			return std::string(1, char(B_PAGE_UP));
		case Qt::Key_PageDown:
			return std::string(1, char(B_PAGE_DOWN));
		case Qt::Key_Insert:
			return std::string(1, char(B_INSERT));
		case Qt::Key_Shift:
		case Qt::Key_Control:
		case Qt::Key_Alt:
		case Qt::Key_Meta:
		case Qt::Key_CapsLock:
		case Qt::Key_NumLock:
		case Qt::Key_ScrollLock:
			return {};
		default:
			break;
	}
	if (event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F35)
		return std::string(1, char(B_FUNCTION_KEY));
	// With Ctrl held the text is a control character; shortcuts want the letter itself.
	if ((event.modifiers() & Qt::ControlModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
		return std::string(1, char('a' + (event.key() - Qt::Key_A)));
	// May be several bytes of UTF-8, or none for a key that produces no text.
	return event.text().toStdString();
}

QImage to_qimage(const UploadBitmap& bitmap)
{
	QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32);
	// Qt makes a null image when a dimension is not positive or memory runs out; the caller then
	// gets a null image.
	if (image.isNull() || !bitmap.bits)
		return {};
	const std::vector<uint8>& bits = *bitmap.bits;
	for (int32 y = 0; y < bitmap.height; y++) {
		auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
		// Rows are bytesPerRow apart, not width apart, so padding is skipped. Widening before the
		// multiplication keeps a large bitmap from overflowing int32.
		size_t row = size_t(y) * size_t(bitmap.bytesPerRow);
		for (int32 x = 0; x < bitmap.width; x++) {
			switch (bitmap.space) {
				case B_CMAP8: {
					// Data that ends early reads as index 0 instead of running past the vector.
					uint8 index = row + size_t(x) < bits.size() ? bits[row + size_t(x)] : 0;
					rgb_color c = palette_color(index);
					out[x] = index == B_TRANSPARENT_MAGIC_CMAP8 ? qRgba(0, 0, 0, 0)
						: qRgb(c.red, c.green, c.blue);
					break;
				}
				case B_GRAY8: {
					uint8 level = row + size_t(x) < bits.size() ? bits[row + size_t(x)] : 0;
					out[x] = qRgb(level, level, level);
					break;
				}
				default: {
					size_t at = row + size_t(x) * 4;
					// With 8 bytes per row, the pixel at x 1, y 1 starts at byte 12 and needs byte
					// 15. One cut off by the end of the data becomes transparent.
					if (at + 3 >= bits.size()) {
						out[x] = qRgba(0, 0, 0, 0);
						break;
					}
					uint8 b = bits[at], g = bits[at + 1], r = bits[at + 2], a = bits[at + 3];
					// Only B_RGBA32 uses the fourth byte as alpha; the transparent colour is
					// matched on the other three.
					if (bitmap.space == B_RGBA32)
						out[x] = qRgba(r, g, b, a);
					else if (r == B_TRANSPARENT_COLOR.red && g == B_TRANSPARENT_COLOR.green
						&& b == B_TRANSPARENT_COLOR.blue)
						out[x] = qRgba(0, 0, 0, 0);
					else
						out[x] = qRgb(r, g, b);
					break;
				}
			}
		}
	}
	return image;
}

}
