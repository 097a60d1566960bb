#pragma once
// Conversions between kit types and Qt types, all in one place. BRect edges are inclusive,
// so a kit rectangle covers Width() + 1 pixels.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "kit/interface/Font.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/ServerProtocol.h"

class QKeyEvent;

namespace kit::qt {

// Kit colours are opaque in every drawing mode but B_OP_ALPHA.
QColor to_qcolor(rgb_color color, bool useAlpha = false);
QRectF to_qrect(const BRect& rect);         // the pixels covered
QRectF to_outline(const BRect& rect);       // the path of a one-pixel outline of them
QPointF to_qpoint(BPoint point);
BPoint to_point(QPointF point);
QString to_qstring(std::string_view text);

QFont to_qfont(const FontDescription& described);
FontDescription to_description(const QFont& font, FontRole role);

uint32 to_buttons(Qt::MouseButtons buttons);
uint32 to_modifiers(Qt::KeyboardModifiers modifiers);
// The bytes of a key press as the kit's B_KEY_DOWN carries them; empty for keys the kit
// does not know (bare modifiers).
std::string to_key_bytes(const QKeyEvent& event);

// A bitmap's pixels as an image with alpha: B_CMAP8 through the palette (index 255
// transparent), B_RGB32 with B_TRANSPARENT_COLOR pixels transparent, B_RGBA32 as it is.
QImage to_qimage(const UploadBitmap& bitmap);

}
