#pragma once
// Replays a view's display list with QPainter, in the view's own coordinates; standard
// controls are painted with the widget's QStyle.

#include <QImage>
#include <QPainter>
#include <functional>

#include "kit/interface/ServerProtocol.h"

class QWidget;

namespace kit::qt {

using BitmapLookup = std::function<const QImage*(int32 token)>;

void replay(QPainter& painter, const DisplayList& list, const BitmapLookup& bitmaps, QWidget* widget);
void paint_native_control(QPainter& painter, const NativeControl& control, const BRect& frame,
	QWidget* widget);

}
