/*
 * Turns window descriptions, view changes and display lists into the state of one QWidget, and
 * turns Qt's events into BMessages for the kit window's port. View changes edit a token-keyed map
 * and its ordered child lists, then call update(); the drawing happens later, when paintEvent
 * walks the tree from the top views down. The size and position last exchanged with the kit are
 * remembered, so geometry events that repeat them are not reported back. Mouse and key handlers
 * also store the pointer and modifier state in a mutex-guarded shared record before they post.
 */
#include "kit/server/QtWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

#include "kit/app/AppDefs.h"
#include "kit/server/QtConvert.h"
#include "kit/server/QtReplay.h"
#include "kit/server/QtServer.h"

namespace kit::qt {

namespace {

Qt::WindowFlags window_flags(const WindowDescription& d)
{
	// CustomizeWindowHint drops the default decorations, so a title bar or button is asked for
	// only by the hints added below.
	Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
	switch (d.look) {
		case B_NO_BORDER_WINDOW_LOOK:
			flags = Qt::Window | Qt::FramelessWindowHint;
			break;
		case B_MODAL_WINDOW_LOOK:
		case B_BORDERED_WINDOW_LOOK:
			// A border and no title bar.
			flags = Qt::Dialog | Qt::CustomizeWindowHint;
			break;
		case B_FLOATING_WINDOW_LOOK:
			flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
			break;
		default:
			flags |= Qt::WindowTitleHint;
			if (!(d.flags & B_NOT_MINIMIZABLE))
				flags |= Qt::WindowMinimizeButtonHint;
			// A window that cannot be resized gets equal minimum and maximum sizes in
			// ApplyGeometry, so it has nothing to maximize into.
			if (!(d.flags & B_NOT_ZOOMABLE) && !(d.flags & B_NOT_RESIZABLE))
				flags |= Qt::WindowMaximizeButtonHint;
			if (!(d.flags & B_NOT_CLOSABLE))
				flags |= Qt::WindowCloseButtonHint;
			break;
	}
	if (d.feel == B_FLOATING_APP_WINDOW_FEEL || d.feel == B_FLOATING_ALL_WINDOW_FEEL)
		flags |= Qt::WindowStaysOnTopHint;
	return flags;
}

// Kit lengths run from the first pixel to the last, so the pixel count is one more: 99.0 gives
// 100. A length of -1 or less still gives 1, which keeps sizes from being empty.
int pixels(float kitLength)
{
	return std::max(1, int(std::lround(kitLength)) + 1);
}

}

QtWindow::QtWindow(QtServer* server, const CreateWindow& command)
	: fServer(server),
	  fToken(command.window),
	  fPort(command.port),
	  fInput(command.input)
{
	// paintEvent fills the whole widget itself, so Qt need not erase it first.
	setAttribute(Qt::WA_OpaquePaintEvent);
	// Without tracking, Qt reports moves only while a button is held.
	setMouseTracking(true);
	setFocusPolicy(Qt::StrongFocus);
	SetDescription(command.description);
}

QtWindow::~QtWindow() = default;

void QtWindow::SetDescription(const WindowDescription& description)
{
	// The size stays empty until the first ApplyGeometry, so the first call applies flags and
	// owner even where they equal the defaults.
	bool first = fKitSize.isEmpty();
	bool flagsChanged = first || description.look != fDescription.look
		|| description.feel != fDescription.feel || description.flags != fDescription.flags;
	bool ownerChanged = first || description.transientFor != fDescription.transientFor;
	// ApplyOwner and ApplyGeometry read the stored description, so it must be replaced before they
	// run.
	fDescription = description;
	// Mutes resizeEvent and moveEvent while the kit's own changes are applied.
	fApplying = true;
	if (flagsChanged) {
		bool wasVisible = isVisible();
		setWindowFlags(window_flags(description));
		bool modal = description.feel == B_MODAL_APP_WINDOW_FEEL
			|| description.feel == B_MODAL_ALL_WINDOW_FEEL
			|| description.feel == B_MODAL_SUBSET_WINDOW_FEEL;
		setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
		// Qt hides a widget whose flags change, and new modality takes effect only at the next
		// show, so showing comes after both.
		if (wasVisible)
			show();
	}
	setWindowTitle(to_qstring(description.title));
	// New flags give the widget a new native window, which has no owner yet.
	if (flagsChanged || ownerChanged)
		ApplyOwner();
	ApplyGeometry();
	fApplying = false;
}

void QtWindow::ApplyOwner()
{
	QtWindow* owner = fServer->WindowFor(fDescription.transientFor);
	// A window cannot stand above itself; naming itself counts as having no owner.
	if (owner == this)
		owner = nullptr;
	// With no owner and no native window there is no old link to clear, so no native window is
	// forced into being.
	if (owner == nullptr && windowHandle() == nullptr)
		return;
	// Both need their native windows for the desktop to know one stands above the other.
	winId();
	if (owner != nullptr)
		owner->winId();
	windowHandle()->setTransientParent(owner != nullptr ? owner->windowHandle() : nullptr);
}

void QtWindow::ApplyGeometry()
{
	const WindowDescription& d = fDescription;
	QSize size(pixels(d.frame.Width()), pixels(d.frame.Height()));
	QPoint position(int(std::lround(d.frame.left)), int(std::lround(d.frame.top)));
	// Kept before setGeometry, so an event that arrives after fApplying is cleared is still
	// recognised by its equal values.
	fKitSize = size;
	fKitPosition = position;
	QSize minimum(pixels(d.minWidth), pixels(d.minHeight));
	// Qt warns about maximum sizes above QWIDGETSIZE_MAX, so they are cut here.
	QSize maximum(std::min(pixels(d.maxWidth), QWIDGETSIZE_MAX), std::min(pixels(d.maxHeight), QWIDGETSIZE_MAX));
	// An axis that may not be resized is pinned by making both limits the current size, whatever
	// limits the description gives.
	if (d.flags & (B_NOT_RESIZABLE | B_NOT_H_RESIZABLE)) {
		minimum.setWidth(size.width());
		maximum.setWidth(size.width());
	}
	if (d.flags & (B_NOT_RESIZABLE | B_NOT_V_RESIZABLE)) {
		minimum.setHeight(size.height());
		maximum.setHeight(size.height());
	}
	// Qt clamps setGeometry to the limits in force, so they are first stretched to admit the new
	// size. With a width of 50 and a minimum of 80, the minimum is 50 for the call and 80
	// afterwards, when Qt widens the widget to it.
	setMinimumSize(minimum.boundedTo(size));
	setMaximumSize(maximum.expandedTo(size));
	setGeometry(QRect(position, size));
	setMinimumSize(minimum);
	setMaximumSize(maximum);
}

// --- Views -------------------------------------------------------------------------------------

std::vector<int32>& QtWindow::SiblingsOf(int32 parent)
{
	// A negative or unknown parent means the top level. The reference survives insertions of other
	// views, since std::map does not move its nodes.
	auto it = fViews.find(parent);
	return parent >= 0 && it != fViews.end() ? it->second.children : fTopViews;
}

void QtWindow::CreateView(const kit::CreateView& command)
{
	// A token already in use loses its old node and subtree first, so it cannot stand in two child
	// lists.
	EraseView(command.view);
	ViewNode& node = fViews[command.view];
	node.description = command.description;
	std::vector<int32>& siblings = SiblingsOf(command.description.parent);
	// Later siblings paint over earlier ones. With siblings 4 and 9, a view placed before 9 lands
	// between them; if the named sibling is not found, the view goes last.
	siblings.insert(std::find(siblings.begin(), siblings.end(), command.before), command.view);
	update();
}

void QtWindow::UpdateView(const kit::UpdateView& command)
{
	auto it = fViews.find(command.view);
	if (it == fViews.end())
		return;
	// The parent cannot change here: EraseView uses it to find the list that holds the token, and
	// a new value would leave the token behind in the old list.
	int32 parent = it->second.description.parent;
	it->second.description = command.description;
	it->second.description.parent = parent;
	update();
}

void QtWindow::DestroyView(int32 view)
{
	EraseView(view);
	update();
}

void QtWindow::EraseView(int32 view)
{
	auto it = fViews.find(view);
	if (it == fViews.end())
		return;
	// Each recursive call removes its child from this node's own list, so the loop needs a copy.
	// Children go first, while SiblingsOf can still find their parent.
	std::vector<int32> children = it->second.children;
	for (int32 child : children)
		EraseView(child);
	std::vector<int32>& siblings = SiblingsOf(it->second.description.parent);
	siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
	fViews.erase(view);
}

void QtWindow::SetDisplayList(int32 view, std::shared_ptr<const DisplayList> list)
{
	auto it = fViews.find(view);
	if (it == fViews.end())
		return;
	it->second.list = std::move(list);
	update();
}

// --- Painting ----------------------------------------------------------------------------------

void QtWindow::paintEvent(QPaintEvent*)
{
	QPainter painter(this);
	painter.fillRect(rect(), to_qcolor(ui_color(B_PANEL_BACKGROUND_COLOR)));
	for (int32 view : fTopViews)
		PaintView(painter, view, QPointF(0, 0), QRectF(rect()));
	// Once the picture is on its way to the screen.
	if (fStatusWaits) {
		fStatusWaits = false;
		// Queued so that it runs after this paint returns; Qt discards the call if the window is
		// destroyed before then.
		QMetaObject::invokeMethod(this, [this] { PublishStatus(); }, Qt::QueuedConnection);
	}
}

// --- Status ------------------------------------------------------------------------------------

void QtWindow::SetStatusText(const QString& text)
{
	fStatus = text;
	fStatusWaits = true;
	// A window not on show publishes when it is painted at last.
	update();
}

void QtWindow::PublishStatus()
{
	// Unchanged text costs no further round trip or property change.
	if (fPublished == fStatus)
		return;
	fPublished = fStatus;
	setAccessibleDescription(fPublished);
	// Null on platforms other than X11, where the accessible description and fPublished are the
	// whole publication.
	auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
	xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
	if (connection == nullptr)
		return;
	auto atom = [connection](const char* name) {
		xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
			xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
		xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
		free(reply);
		return found;
	};
	// Static, so the waiting lookups are made once per process and shared by all windows.
	static const xcb_atom_t status = atom("_KIT_STATUS");
	static const xcb_atom_t utf8 = atom("UTF8_STRING");
	if (status == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
		return;
	QByteArray bytes = fPublished.toUtf8();
	// Format 8 counts bytes, so the length is that of the UTF-8 form, not the number of
	// characters.
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(winId()), status, utf8, 8,
		uint32_t(bytes.size()), bytes.constData());
	// Requests are buffered by xcb; without the flush the property could lag behind the picture.
	xcb_flush(connection);
}

// parentOrigin is where the parent's coordinate zero falls in the window, and clip is the part of
// the parent that shows. A view that is hidden or wholly clipped takes its children with it.
void QtWindow::PaintView(QPainter& painter, int32 view, QPointF parentOrigin, QRectF clip)
{
	auto it = fViews.find(view);
	if (it == fViews.end())
		return;
	ViewNode& node = it->second;
	const ViewDescription& d = node.description;
	if (d.hidden)
		return;
	QRectF frame = to_qrect(d.frame).translated(parentOrigin);
	QRectF visible = clip & frame;
	if (visible.isEmpty())
		return;
	// With the parent origin at 100, a frame left of 10 and a scroll origin of 30, the frame
	// starts at 110 and coordinate zero falls at 80, so the view's coordinate 30 shows at its left
	// edge.
	QPointF origin = frame.topLeft() - to_qpoint(d.origin);
	painter.save();
	// The rectangle is in window coordinates, so it must be set before the painter is translated.
	painter.setClipRect(visible);
	if (!(d.viewColor == B_TRANSPARENT_COLOR))
		painter.fillRect(frame, to_qcolor(d.viewColor));
	if (node.list) {
		painter.translate(origin);
		replay(painter, *node.list, [this](int32 token) { return fServer->Bitmap(token); }, this,
			&node.texts);
	}
	painter.restore();
	// Children paint over their parent, after the restore, because they work out their own window
	// coordinates.
	for (int32 child : node.children)
		PaintView(painter, child, origin, visible);
}

// --- Input -------------------------------------------------------------------------------------

void QtWindow::Post(BMessage message)
{
	post_input(fPort, std::move(message));
}

void QtWindow::PostMouse(uint32 what, QMouseEvent* event, int32 clicks)
{
	BPoint where = to_point(event->position());
	// On a release Qt leaves out the button just let go, so B_MOUSE_UP carries those still down.
	uint32 buttons = to_buttons(event->buttons());
	uint32 held = to_modifiers(event->modifiers());
	{
		// Updated before posting, so whoever handles the message finds state at least as new as
		// it.
		std::lock_guard lock(fInput->mutex);
		fInput->where = where;
		fInput->buttons = buttons;
		fInput->modifiers = held;
	}
	BMessage message(what);
	message.AddInt64("when", system_time());
	message.AddPoint("where", where);
	message.AddInt32("buttons", int32(buttons));
	message.AddInt32("modifiers", int32(held));
	if (what == B_MOUSE_DOWN)
		message.AddInt32("clicks", clicks);
	Post(std::move(message));
}

void QtWindow::mousePressEvent(QMouseEvent* event)
{
	PostMouse(B_MOUSE_DOWN, event, 1);
}

void QtWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
	// Qt delivers the second press of a double click here instead of to mousePressEvent.
	PostMouse(B_MOUSE_DOWN, event, 2);
}

void QtWindow::mouseReleaseEvent(QMouseEvent* event)
{
	PostMouse(B_MOUSE_UP, event, 0);
}

void QtWindow::mouseMoveEvent(QMouseEvent* event)
{
	PostMouse(B_MOUSE_MOVED, event, 0);
}

void QtWindow::wheelEvent(QWheelEvent* event)
{
	BMessage message(B_MOUSE_WHEEL_CHANGED);
	message.AddInt64("when", system_time());
	message.AddPoint("where", to_point(event->position()));
	// One notch is 120 eighths of a degree; the kit counts notches, positive downwards.
	message.AddFloat("be:wheel_delta_x", -event->angleDelta().x() / 120.0f);
	// One notch towards the user arrives as -120 and leaves as 1.0; finer wheels give fractions.
	message.AddFloat("be:wheel_delta_y", -event->angleDelta().y() / 120.0f);
	message.AddInt32("modifiers", int32(to_modifiers(event->modifiers())));
	Post(std::move(message));
}

void QtWindow::PostKey(uint32 what, QKeyEvent* event)
{
	// A key without bytes posts nothing and leaves the shared modifiers alone; past this test
	// bytes[0] exists.
	std::string bytes = to_key_bytes(*event);
	if (bytes.empty())
		return;
	uint32 held = to_modifiers(event->modifiers());
	// Qt turns Shift and Tab into Key_Backtab, so the shift bit is set here whatever the modifiers
	// say.
	if (event->key() == Qt::Key_Backtab)
		held |= B_SHIFT_KEY;
	{
		std::lock_guard lock(fInput->mutex);
		fInput->modifiers = held;
	}
	BMessage message(what);
	message.AddInt64("when", system_time());
	message.AddString("bytes", bytes.c_str());
	message.AddInt8("byte", int8(bytes[0]));
	// A function key says which it is in the kit's own codes.
	int32 key = int32(event->nativeScanCode());
	// Qt numbers these keys in sequence: F5 becomes B_F1_KEY + 4. Other keys keep the native scan
	// code.
	if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F12)
		key = B_F1_KEY + (event->key() - Qt::Key_F1);
	message.AddInt32("key", key);
	// Through uint8 a byte of 0xC3 gives 195, not a negative number.
	message.AddInt32("raw_char", int32(uint8(bytes[0])));
	message.AddInt32("modifiers", int32(held));
	Post(std::move(message));
}

void QtWindow::keyPressEvent(QKeyEvent* event)
{
	PostKey(B_KEY_DOWN, event);
}

void QtWindow::keyReleaseEvent(QKeyEvent* event)
{
	// Auto-repeat can send a release for every repeat; a held key posts repeated downs and one up.
	if (!event->isAutoRepeat())
		PostKey(B_KEY_UP, event);
}

bool QtWindow::event(QEvent* event)
{
	// The menu bar's underlined letters would be Qt's own shortcuts: taken here they come
	// as keys, and the kit decides what Alt and a letter open.
	if (event->type() == QEvent::ShortcutOverride) {
		auto* key = static_cast<QKeyEvent*>(event);
		// The keypad bit is ignored so that keypad digits count too. Any further modifier, such as
		// Shift with Alt, leaves the event to Qt.
		Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
		bool letter = (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
			|| (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9);
		if (held == Qt::AltModifier && letter) {
			event->accept();
			return true;
		}
	}
	return QWidget::event(event);
}

bool QtWindow::focusNextPrevChild(bool)
{
	// Tab belongs to the kit's own focus navigation.
	return false;
}

void QtWindow::resizeEvent(QResizeEvent*)
{
	if (fApplying || size() == fKitSize)
		return;
	fKitSize = size();
	BMessage message(B_WINDOW_RESIZED);
	// The inverse of pixels(): a widget 100 pixels wide reports 99.0.
	message.AddFloat("width", float(width() - 1));
	message.AddFloat("height", float(height() - 1));
	Post(std::move(message));
}

void QtWindow::moveEvent(QMoveEvent*)
{
	// geometry() leaves out the window frame, as setGeometry does, so it compares with
	// fKitPosition; pos() would include the frame.
	QPoint position = geometry().topLeft();
	if (fApplying || position == fKitPosition)
		return;
	fKitPosition = position;
	BMessage message(B_WINDOW_MOVED);
	message.AddPoint("where", BPoint(float(position.x()), float(position.y())));
	Post(std::move(message));
}

void QtWindow::closeEvent(QCloseEvent* event)
{
	if (fReleased) {
		event->accept();
		return;
	}
	// The close box asks; the kit window decides and destroys this window if it agrees.
	event->ignore();
	// The desktop can ask for a close even without a close box; such a window ignores it silently.
	if (!(fDescription.flags & B_NOT_CLOSABLE))
		Post(BMessage(B_QUIT_REQUESTED));
}

void QtWindow::changeEvent(QEvent* event)
{
	if (event->type() == QEvent::ActivationChange) {
		BMessage message(B_WINDOW_ACTIVATED);
		message.AddBool("active", isActiveWindow());
		Post(std::move(message));
	}
	QWidget::changeEvent(event);
}

}
