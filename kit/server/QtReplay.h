#pragma once
// Replays a view's display list with QPainter, in the view's own coordinates; standard
// controls are painted with the widget's QStyle.

#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <functional>
#include <string>
#include <unordered_map>

#include "kit/interface/ServerProtocol.h"

class QWidget;

namespace kit::qt {

using BitmapLookup = std::function<const QImage*(int32 token)>;

// The laid-out strings of a view, by text and font. A string laid out for one replay is kept
// for the next (the same list again, or a new one that shows mostly the same rows); strings
// the next replay does not draw are dropped.
struct TextCache {
	std::unordered_map<std::string, QStaticText> current;
	std::unordered_map<std::string, QStaticText> previous;
};

void replay(QPainter& painter, const DisplayList& list, const BitmapLookup& bitmaps, QWidget* widget,
	TextCache* cache = nullptr);
void paint_native_control(QPainter& painter, const NativeControl& control, const BRect& frame,
	QWidget* widget);

}
