#pragma once
// Replays a view's display list with QPainter, in the view's own coordinates; standard
// controls are painted with the widget's QStyle.

#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <functional>
#include <vector>

#include "kit/interface/ServerProtocol.h"

class QWidget;

namespace kit::qt {

using BitmapLookup = std::function<const QImage*(int32 token)>;

// The laid-out strings of one display list, kept between replays of that same list.
struct TextCache {
	const DisplayList* list = nullptr;
	std::vector<QStaticText> texts;
};

void replay(QPainter& painter, const DisplayList& list, const BitmapLookup& bitmaps, QWidget* widget,
	TextCache* cache = nullptr);
void paint_native_control(QPainter& painter, const NativeControl& control, const BRect& frame,
	QWidget* widget);

}
