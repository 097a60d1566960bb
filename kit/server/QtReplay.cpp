/*
 * Turns a recorded list of drawing operations into QPainter calls, in list order, so that later
 * shapes cover earlier ones. For each operation the mode is put on the painter first, which also
 * yields the colour, and then the shape is drawn with a pen or brush made for it. Controls are
 * described to a QStyle through style options, inside a save and restore, so that the list goes on
 * with its own painter state. With a text cache, laid-out strings pass from the last replay's map
 * to the current one. Without a widget the application's style stands in.
 */
#include "kit/server/QtReplay.h"

#include <QApplication>
#include <QFrame>
#include <QTabBar>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <qdrawutil.h>

#include "kit/server/QtConvert.h"

namespace kit::qt {

namespace {

// Sets the composition for a drawing mode; returns the colour the shape is drawn in.
QColor apply_mode(QPainter& painter, const DrawOp& op)
{
	// Opacity and composition go back to the plain state before the switch, so no mode leaks into
	// the next operation: after a B_OP_BLEND the painter stands at 0.5, and a B_OP_COPY that
	// follows finds this and sets 1.0.
	bool blend = op.mode == B_OP_BLEND;
	if (painter.opacity() != (blend ? 0.5 : 1.0))
		painter.setOpacity(blend ? 0.5 : 1.0);
	if (painter.compositionMode() != QPainter::CompositionMode_SourceOver)
		painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
	switch (op.mode) {
		case B_OP_ERASE:
			return to_qcolor(op.lowColor);
		case B_OP_INVERT:
			// An exclusive-or with white flips every colour bit, whatever colour the operation
			// carries: a channel of 200 becomes 55, and inverting the same place again brings 200
			// back.
			painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
			return QColor(255, 255, 255);
		case B_OP_ADD:
			painter.setCompositionMode(QPainter::CompositionMode_Plus);
			break;
		case B_OP_SUBTRACT:
			painter.setCompositionMode(QPainter::CompositionMode_Difference);
			break;
		case B_OP_MIN:
			painter.setCompositionMode(QPainter::CompositionMode_Darken);
			break;
		case B_OP_MAX:
			painter.setCompositionMode(QPainter::CompositionMode_Lighten);
			break;
		case B_OP_ALPHA:
			return to_qcolor(op.color, true);
		default:
			break;
	}
	return to_qcolor(op.color);
}

QPen make_pen(const QColor& color, float size)
{
	QPen pen(color);
	pen.setWidthF(size <= 1 ? 0 : size);  // 0: the one-pixel cosmetic pen
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::MiterJoin);
	return pen;
}

void draw_bitmap(QPainter& painter, const DrawOp& op, const BitmapLookup& bitmaps)
{
	const QImage* image = bitmaps ? bitmaps(op.bitmap) : nullptr;
	// Leaves before the low-colour fill, so a bitmap that cannot be found leaves the target as it
	// was.
	if (image == nullptr || image->isNull())
		return;
	QRectF target = to_qrect(op.rect);
	QRectF source = to_qrect(op.source);
	if (op.mode == B_OP_COPY) {
		// Copy mode draws every pixel: the transparent ones take the low colour.
		painter.fillRect(target, to_qcolor(op.lowColor));
	}
	// Source and target may differ in size, and the picture is then scaled: a source 16 wide fills
	// a target 32 wide at double size.
	painter.drawImage(target, *image, source);
}

}

void replay(QPainter& painter, const DisplayList& list, const BitmapLookup& bitmaps, QWidget* widget,
	TextCache* cache)
{
	painter.setRenderHint(QPainter::Antialiasing, false);
	if (cache != nullptr) {
		// Only two generations are kept. The assignment drops what the last replay left unused,
		// and the clear is needed because a moved-from map may still hold anything.
		cache->previous = std::move(cache->current);
		cache->current.clear();
	}
	// The index of the list's font now on the painter, or -1 for none known. The ascent and the
	// key below belong to it and change together with it.
	int32 font = -1;
	qreal ascent = 0;
	std::string fontKey;
	for (const DrawOp& op : list.ops) {
		// Called even for operations that ignore the colour, such as bitmaps and line arrays,
		// because it also sets the opacity and the composition.
		QColor color = apply_mode(painter, op);
		switch (op.kind) {
			case DrawOpKind::StrokeLine:
				painter.setPen(make_pen(color, op.penSize));
				painter.drawLine(to_qpoint(op.points[0]), to_qpoint(op.points[1]));
				break;
			case DrawOpKind::LineArray:
				// Each segment brings its own colour, so the one from apply_mode goes unused and
				// every segment gets a pen. Pen size and mode are shared by the whole array.
				for (const LineSegment& line : op.lines) {
					QColor lineColor = op.mode == B_OP_ALPHA ? to_qcolor(line.color, true)
						: to_qcolor(line.color);
					painter.setPen(make_pen(lineColor, op.penSize));
					painter.drawLine(to_qpoint(line.from), to_qpoint(line.to));
				}
				break;
			case DrawOpKind::StrokeRect:
				painter.setPen(make_pen(color, op.penSize));
				painter.setBrush(Qt::NoBrush);
				// Strokes take to_outline and fills to_qrect, here and in the rounded and elliptic
				// cases: Qt strokes along the edge itself, so a one-pixel outline reaches a pixel
				// further right and down than a fill of the same rectangle.
				painter.drawRect(to_outline(op.rect));
				break;
			case DrawOpKind::FillRect:
				painter.fillRect(to_qrect(op.rect), color);
				break;
			case DrawOpKind::StrokeRoundRect:
				painter.setPen(make_pen(color, op.penSize));
				painter.setBrush(Qt::NoBrush);
				painter.drawRoundedRect(to_outline(op.rect), op.radiusX, op.radiusY);
				break;
			case DrawOpKind::FillRoundRect:
				painter.setPen(Qt::NoPen);
				painter.setBrush(color);
				painter.drawRoundedRect(to_qrect(op.rect), op.radiusX, op.radiusY);
				break;
			case DrawOpKind::StrokeEllipse:
				// Only ellipses are smoothed. The hint is switched off again below, or the
				// straight shapes after this one would get soft edges.
				painter.setRenderHint(QPainter::Antialiasing, true);
				painter.setPen(make_pen(color, op.penSize));
				painter.setBrush(Qt::NoBrush);
				painter.drawEllipse(to_outline(op.rect));
				painter.setRenderHint(QPainter::Antialiasing, false);
				break;
			case DrawOpKind::FillEllipse:
				painter.setRenderHint(QPainter::Antialiasing, true);
				painter.setPen(Qt::NoPen);
				painter.setBrush(color);
				painter.drawEllipse(to_qrect(op.rect));
				painter.setRenderHint(QPainter::Antialiasing, false);
				break;
			case DrawOpKind::StrokeTriangle:
			case DrawOpKind::FillTriangle: {
				QPolygonF triangle;
				for (const BPoint& p : op.points)
					triangle << to_qpoint(p);
				if (op.kind == DrawOpKind::FillTriangle) {
					// The one-pixel outline in the fill's own colour covers the edge pixels that a
					// bare polygon fill partly leaves out; the operation's pen size does not count
					// here.
					painter.setPen(make_pen(color, 1));
					painter.setBrush(color);
				} else {
					painter.setPen(make_pen(color, op.penSize));
					painter.setBrush(Qt::NoBrush);
				}
				painter.drawPolygon(triangle);
				break;
			}
			case DrawOpKind::DrawString:
				// A run of strings in one font sets it once. An index outside the list changes
				// nothing, and the string is drawn in the font the painter already has.
				if (op.font != font && op.font >= 0 && op.font < int32(list.fonts.size())) {
					painter.setFont(to_qfont(list.fonts[size_t(op.font)]));
					font = op.font;
					ascent = QFontMetricsF(painter.font()).ascent();
					const FontDescription& described = list.fonts[size_t(op.font)];
					// The zero bytes keep the parts of the key apart: text "ab" in a family "c"
					// and text "a" in a family "bc" would otherwise share one layout.
					fontKey = '\0' + described.family + '\0' + std::to_string(described.size) + '\0'
						+ std::to_string(described.face) + (described.fixed ? "f" : "");
				}
				if (painter.pen().color() != color || painter.pen().style() != Qt::SolidLine
					|| painter.pen().widthF() != 0)
					painter.setPen(color);
				if (cache == nullptr) {
					painter.drawText(to_qpoint(op.points[0]), to_qstring(op.text));
				} else {
					// Laid out once while it stays on show; placed by its top-left corner.
					std::string key = op.text + fontKey;
					// Looks in this replay's strings first, since one text may be drawn twice,
					// then in the last replay's, and lays out only what neither has. When rows 1
					// to 10 scroll by one, rows 2 to 10 move over and only row 11 is laid out.
					auto it = cache->current.find(key);
					if (it == cache->current.end()) {
						auto kept = cache->previous.find(key);
						if (kept != cache->previous.end()) {
							// The moved-from entry stays behind in the old map, but is not met
							// again in this replay: from now on the key is found in the current
							// one.
							it = cache->current.emplace(key, std::move(kept->second)).first;
						} else {
							QStaticText fresh;
							// Without this Qt guesses the format, and a text that looks like
							// markup would be shown as rich text.
							fresh.setTextFormat(Qt::PlainText);
							fresh.setPerformanceHint(QStaticText::AggressiveCaching);
							fresh.setText(to_qstring(op.text));
							fresh.prepare(painter.transform(), painter.font());
							it = cache->current.emplace(std::move(key), std::move(fresh)).first;
						}
					}
					const QStaticText& text = it->second;
					// drawText takes a point on the baseline, drawStaticText the top-left corner:
					// with a baseline at 20 and an ascent of 12 the text starts at 8.
					painter.drawStaticText(to_qpoint(op.points[0]) - QPointF(0, ascent), text);
				}
				break;
			case DrawOpKind::DrawBitmap:
				draw_bitmap(painter, op, bitmaps);
				break;
			case DrawOpKind::NativeControl:
				paint_native_control(painter, op.control, op.rect, widget);
				// Makes the next DrawString set its font again, even for the same index, so that
				// text after a control does not depend on what painting the control did.
				font = -1;
				break;
		}
	}
	painter.setOpacity(1.0);
	painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

namespace {

QStyle::State base_state(const NativeControl& control)
{
	QStyle::State state = QStyle::State_None;
	if (control.state & kControlEnabled)
		state |= QStyle::State_Enabled;
	// Many styles show the focus mark only when the keyboard flag is set too, so both go together.
	if (control.state & kControlFocused)
		state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
	if (control.state & kControlHovered)
		state |= QStyle::State_MouseOver;
	if (control.state & kControlPressed)
		state |= QStyle::State_Sunken;
	else
		state |= QStyle::State_Raised;
	if (!(control.state & kControlVertical))
		state |= QStyle::State_Horizontal;
	return state;
}

void init_option(QStyleOption& option, const NativeControl& control, const QRect& rect, QWidget* widget)
{
	// Must come first: initFrom also writes the widget's own rectangle, state and direction, and
	// the lines below replace them with the control's.
	if (widget != nullptr)
		option.initFrom(widget);
	option.rect = rect;
	option.state = base_state(control);
	if (!(control.state & kControlEnabled))
		option.palette.setCurrentColorGroup(QPalette::Disabled);
	option.direction = Qt::LeftToRight;
}

void paint_progress(QPainter& painter, const NativeControl& control, const QRect& rect, QWidget* widget)
{
	QStyle* style = widget ? widget->style() : QApplication::style();
	QFontMetrics metrics(painter.font());
	int textHeight = (control.label.empty() && control.trailingLabel.empty()) ? 0 : metrics.height();
	QRect bar = rect;
	// With no thickness given, the bar takes all the height the text leaves, and never less than
	// 4. A rectangle of 40 rows from 0 with text 15 high gives thickness 25 and a bar top of 39 -
	// 25 + 1 = 15, so the text has rows 0 to 14.
	int thickness = control.thickness > 0 ? int(control.thickness) : rect.height() - textHeight;
	bar.setTop(rect.bottom() - std::max(thickness, 4) + 1);
	if (textHeight > 0) {
		painter.setPen(widget ? widget->palette().color(QPalette::WindowText) : QColor(Qt::black));
		QRect text(rect.left(), rect.top(), rect.width(), bar.top() - rect.top());
		painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom, to_qstring(control.label));
		painter.drawText(text, Qt::AlignRight | Qt::AlignBottom, to_qstring(control.trailingLabel));
	}
	// The span is at least 1, so an empty range does not divide by zero, and values outside the
	// range are held at its ends. The fraction serves only the bar with its own colour; the style
	// gets the plain numbers.
	int span = std::max(1, control.maximum - control.minimum);
	double fraction = std::clamp(double(control.value - control.minimum) / span, 0.0, 1.0);
	if (control.color == B_TRANSPARENT_COLOR) {
		QStyleOptionProgressBar option;
		init_option(option, control, bar, widget);
		option.minimum = control.minimum;
		option.maximum = control.maximum;
		option.progress = control.value;
		option.textVisible = false;
		style->drawControl(QStyle::CE_ProgressBar, &option, &painter, widget);
		return;
	}
	// A bar of its own colour in a sunken groove.
	QStyleOptionFrame frame;
	init_option(frame, control, bar, widget);
	frame.state |= QStyle::State_Sunken;
	painter.fillRect(bar, widget ? widget->palette().color(QPalette::Base) : QColor(Qt::white));
	style->drawPrimitive(QStyle::PE_Frame, &frame, &painter, widget);
	// The fill stays inside the one-pixel frame: a bar 102 wide leaves 100, and at a fraction of
	// 0.25 the fill is 25 wide.
	QRect fill = bar.adjusted(1, 1, -1, -1);
	fill.setWidth(int(fill.width() * fraction));
	painter.fillRect(fill, to_qcolor(control.color));
}

}

void paint_native_control(QPainter& painter, const NativeControl& control, const BRect& frame,
	QWidget* widget)
{
	QStyle* style = widget ? widget->style() : QApplication::style();
	// Grows a fractional frame outwards to whole pixels: a left edge at 10.5 becomes 10.
	QRect rect = to_qrect(frame).toAlignedRect();
	// The cases below leave by break, not by return, so that the restore at the end is reached.
	// Opacity and composition are reset here so that the list's current mode does not alter a
	// control.
	painter.save();
	painter.setOpacity(1.0);
	painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
	if (widget != nullptr)
		painter.setFont(widget->font());
	QString label = to_qstring(control.label);
	switch (control.kind) {
		case ControlKind::Button: {
			QStyleOptionButton option;
			init_option(option, control, rect, widget);
			option.text = label;
			if (control.state & kControlDefault)
				option.features |= QStyleOptionButton::DefaultButton;
			style->drawControl(QStyle::CE_PushButton, &option, &painter, widget);
			break;
		}
		case ControlKind::CheckBox:
		case ControlKind::RadioButton: {
			QStyleOptionButton option;
			init_option(option, control, rect, widget);
			// Takes away the raised flag that base_state gives an unpressed control; a box has
			// either the sunken flag or neither.
			option.state &= ~(QStyle::State_Sunken | QStyle::State_Raised);
			if (control.state & kControlPressed)
				option.state |= QStyle::State_Sunken;
			// 0 is off, 2 is the partly-checked state, and any other value counts as on.
			option.state |= control.value == 0 ? QStyle::State_Off
				: control.value == 2 ? QStyle::State_NoChange : QStyle::State_On;
			option.text = label;
			style->drawControl(control.kind == ControlKind::CheckBox ? QStyle::CE_CheckBox
				: QStyle::CE_RadioButton, &option, &painter, widget);
			break;
		}
		case ControlKind::Slider:
		case ControlKind::ScrollBar: {
			QStyleOptionSlider option;
			init_option(option, control, rect, widget);
			option.orientation = (control.state & kControlVertical) ? Qt::Vertical : Qt::Horizontal;
			option.minimum = control.minimum;
			option.maximum = control.maximum;
			option.sliderPosition = control.value;
			option.sliderValue = control.value;
			// Qt's common style sizes a scroll bar's handle by the page step against range plus
			// page: a range of 0 to 300 with a step of 100 gives a quarter of the groove.
			option.pageStep = std::max(1, control.step);
			option.singleStep = 1;
			option.subControls = QStyle::SC_All;
			if (control.kind == ControlKind::Slider) {
				option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
				style->drawComplexControl(QStyle::CC_Slider, &option, &painter, widget);
			} else {
				style->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, widget);
			}
			break;
		}
		case ControlKind::ProgressBar:
			paint_progress(painter, control, rect, widget);
			break;
		case ControlKind::GroupBox: {
			// An etched frame, with the label set into its top edge over the box's colour;
			// no fill, so that the views inside keep the box's own colour.
			QPalette palette = widget ? widget->palette() : QApplication::palette();
			QFontMetrics metrics(painter.font());
			// The top edge drops by half the text height, so that it runs through the middle of
			// the label: text 16 high puts it 8 lower.
			QRect frame = rect;
			if (!label.isEmpty())
				frame.setTop(rect.top() + metrics.height() / 2);
			if (control.state & kControlPlain) {
				painter.setPen(palette.color(QPalette::Dark));
				painter.drawRect(frame.adjusted(0, 0, -1, -1));
			} else {
				qDrawShadeRect(&painter, frame, palette, !(control.state & kControlRaised), 1, 0);
			}
			if (!label.isEmpty()) {
				// Starts 8 pixels in and is 6 wider than the text, which leaves a gap of 3 on both
				// sides between label and frame line.
				QRect text(rect.left() + 8, rect.top(), metrics.horizontalAdvance(label) + 6, metrics.height());
				if (!(control.color == B_TRANSPARENT_COLOR))
					painter.fillRect(text, to_qcolor(control.color));
				painter.setPen(palette.color((control.state & kControlEnabled) ? QPalette::Active
					: QPalette::Disabled, QPalette::WindowText));
				painter.drawText(text, Qt::AlignCenter, label);
			}
			break;
		}
		case ControlKind::Tab: {
			QStyleOptionTab option;
			init_option(option, control, rect, widget);
			option.text = label;
			option.shape = QTabBar::RoundedNorth;
			bool first = control.state & kControlFirst;
			bool last = control.state & kControlLast;
			option.position = first && last ? QStyleOptionTab::OnlyOneTab
				: first ? QStyleOptionTab::Beginning : last ? QStyleOptionTab::End : QStyleOptionTab::Middle;
			if (control.state & kControlSelected)
				option.state |= QStyle::State_Selected;
			style->drawControl(QStyle::CE_TabBarTab, &option, &painter, widget);
			break;
		}
		case ControlKind::TabPanel: {
			QStyleOptionTabWidgetFrame option;
			init_option(option, control, rect, widget);
			option.shape = QTabBar::RoundedNorth;
			style->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, widget);
			break;
		}
		case ControlKind::HeaderSection: {
			QStyleOptionHeader option;
			init_option(option, control, rect, widget);
			option.text = label;
			option.orientation = Qt::Horizontal;
			bool first = control.state & kControlFirst;
			bool last = control.state & kControlLast;
			option.position = first && last ? QStyleOptionHeader::OnlyOneSection
				: first ? QStyleOptionHeader::Beginning : last ? QStyleOptionHeader::End
				: QStyleOptionHeader::Middle;
			if (control.state & kControlSorted)
				option.sortIndicator = (control.state & kControlDescending) ? QStyleOptionHeader::SortDown
					: QStyleOptionHeader::SortUp;
			// A label wider than its room gives way to the sort mark: it ends in an ellipsis
			// inside the room the style leaves it, and the mark never covers it.
			QRect labelRoom = style->subElementRect(QStyle::SE_HeaderLabel, &option, widget);
			if (option.sortIndicator != QStyleOptionHeader::None) {
				QRect mark = style->subElementRect(QStyle::SE_HeaderArrow, &option, widget);
				// A label room from 4 to 95 with the mark at 80 is cut to end at 79. A mark at or
				// before the room's left edge is left alone, as the cut would leave no room at
				// all.
				if (mark.intersects(labelRoom) && mark.left() > labelRoom.left())
					labelRoom.setRight(mark.left() - 1);
			}
			option.text = QFontMetrics(painter.font()).elidedText(label, Qt::ElideRight,
				std::max(0, labelRoom.width()));
			// The style clips a header to its section, replacing the view's clip: a section
			// that reaches past the view is drawn apart and then put in place.
			QRectF clip = painter.clipBoundingRect();
			if (!painter.hasClipping() || clip.contains(QRectF(rect))) {
				style->drawControl(QStyle::CE_Header, &option, &painter, widget);
				break;
			}
			qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1;
			// The pixmap is made in device pixels: a section of 100 by 20 at ratio 2 gets 200 by
			// 40, and setting the ratio keeps its drawn size at 100 by 20.
			QPixmap section(rect.size() * ratio);
			section.setDevicePixelRatio(ratio);
			section.fill(Qt::transparent);
			{
				// The block ends this painter before the pixmap is drawn, as a pixmap should not
				// be used while it is being painted on. The section starts at 0,0 here and gets
				// its place from drawPixmap.
				QPainter apart(&section);
				option.rect = QRect(QPoint(0, 0), rect.size());
				style->drawControl(QStyle::CE_Header, &option, &apart, widget);
			}
			painter.drawPixmap(rect.topLeft(), section);
			break;
		}
		case ControlKind::TextField: {
			QStyleOptionFrame option;
			init_option(option, control, rect, widget);
			option.lineWidth = 1;
			option.state |= QStyle::State_Sunken;
			style->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, widget);
			QRect text = style->subElementRect(QStyle::SE_LineEditContents, &option, widget);
			// A style may name no room for the contents; fixed margins then stand in.
			if (text.isEmpty())
				text = rect.adjusted(3, 1, -3, -1);
			painter.setPen(option.palette.color(QPalette::Text));
			painter.drawText(text.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
			break;
		}
		case ControlKind::Frame: {
			QStyleOptionFrame option;
			init_option(option, control, rect, widget);
			option.lineWidth = 1;
			option.frameShape = QFrame::StyledPanel;
			// The pressed flag has no say in a frame: both flags are cleared, and kControlRaised
			// alone picks one.
			option.state &= ~(QStyle::State_Sunken | QStyle::State_Raised);
			option.state |= (control.state & kControlRaised) ? QStyle::State_Raised : QStyle::State_Sunken;
			style->drawPrimitive(QStyle::PE_Frame, &option, &painter, widget);
			break;
		}
	}
	painter.restore();
}

}
