/*
 * Implements a node of a window's view tree: its place among other views, its geometry, focus and
 * input hooks, and its drawing. Once the view is attached, changes to its frame, scroll origin,
 * flags or view colour go to the server as a full description. Drawing calls do not paint: they
 * build a DrawOp, which joins the list that RunDraw() is filling or, outside Draw(), a direct
 * layer that FlushDirect() sends later. While fWindow is null, nothing is recorded and no create,
 * update or destroy message is sent.
 */
#include "kit/interface/View.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "kit/app/Message.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/ServerExtensions.h"
#include "kit/interface/Window.h"

using kit::DrawOp;
using kit::DrawOpKind;

// fUpdateList starts as an empty list rather than null, because RunDraw() and LastDisplayList()
// dereference it without a test.
BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name),
	  fFrame(frame),
	  fResizingMode(resizingMode),
	  fFlags(flags),
	  fUpdateList(std::make_shared<kit::DisplayList>())
{
}

// The root of a window's tree. It has no B_WILL_DRAW flag, so RunDraw() records nothing for it and
// only its view colour is described to the server. Parent() and the window conversions treat it as
// the end of the chain.
BView::BView(TopViewTag, BRect frame)
	: BView(frame, "", B_FOLLOW_ALL_SIDES, 0)
{
	fTopView = true;
	fViewColor = ui_color(B_PANEL_BACKGROUND_COLOR);
}

// A view owns its children and deletes them. Hooks called for this view from here are BView's own,
// since the derived part is already destroyed.
BView::~BView()
{
	if (fParent != nullptr)
		fParent->RemoveChild(this);
	while (!fChildren.empty()) {
		BView* child = fChildren.back();
		// Removing the child first clears its fParent, so that its destructor does not call back
		// into this list.
		RemoveChild(child);
		delete child;
	}
}

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::KeyUp(const char*, int32) {}
void BView::Pulse() {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::WindowActivated(bool) {}

// Unless overridden, a wheel turn climbs from parent to parent until some view handles it or the
// tree ends.
void BView::MouseWheel(float deltaX, float deltaY)
{
	if (BView* parent = Parent())
		parent->MouseWheel(deltaX, deltaY);
}

// Tab moves the window's focus, backwards with Shift; other keys climb to the parent. An override
// that wants Tab to navigate has to pass it on to this method.
void BView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && bytes[0] == B_TAB && fWindow != nullptr) {
		fWindow->NavigateFocus((modifiers() & B_SHIFT_KEY) == 0);
		return;
	}
	if (BView* parent = Parent())
		parent->KeyDown(bytes, numBytes);
}

void BView::MakeFocus(bool focus)
{
	if (fWindow == nullptr)
		return;
	// Giving up the focus acts only when this view holds it, so MakeFocus(false) cannot take it
	// from another view.
	if (focus)
		fWindow->SetFocus(this);
	else if (fWindow->CurrentFocus() == this)
		fWindow->SetFocus(nullptr);
}

bool BView::IsFocus() const
{
	return fWindow != nullptr && fWindow->CurrentFocus() == this;
}

// The default is the present size, so ResizeToPreferred() changes nothing until a subclass
// overrides this.
void BView::GetPreferredSize(float* width, float* height)
{
	*width = fFrame.Width();
	*height = fFrame.Height();
}

void BView::ResizeToPreferred()
{
	float width;
	float height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void BView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		float dx = 0;
		float dy = 0;
		message->FindFloat("be:wheel_delta_x", &dx);
		message->FindFloat("be:wheel_delta_y", &dy);
		MouseWheel(dx, dy);
		return;
	}
	BHandler::MessageReceived(message);
}

// --- The tree --------------------------------------------------------------------------------

void BView::AddChild(BView* child, BView* before)
{
	// A child must be free: one that already has a parent or a window is ignored and has to be
	// removed from there first.
	if (child == nullptr || child == this || child->fParent != nullptr || child->fWindow != nullptr)
		return;
	// A null before, or one that is not a child here, is not found, so the search gives end() and
	// the child is appended.
	auto at = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(at, child);
	child->fParent = this;
	if (fWindow != nullptr)
		child->AttachTree(fWindow);
}

// Only unlinks the child and leaves it alive; the caller then owns it.
bool BView::RemoveChild(BView* child)
{
	if (child == nullptr || child->fParent != this)
		return false;
	if (fWindow != nullptr) {
		// The server forgets the whole subtree with its root.
		child->SendDestroy();
		// This has to follow SendDestroy(), which needs fWindow, and DetachTree() clears that.
		child->DetachTree();
	}
	fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
	child->fParent = nullptr;
	return true;
}

bool BView::RemoveSelf()
{
	return fParent != nullptr && fParent->RemoveChild(this);
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= CountChildren())
		return nullptr;
	return fChildren[size_t(index)];
}

BView* BView::NextSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	auto& siblings = fParent->fChildren;
	auto it = std::find(siblings.begin(), siblings.end(), this);
	return it + 1 < siblings.end() ? *(it + 1) : nullptr;
}

BView* BView::PreviousSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	auto& siblings = fParent->fChildren;
	auto it = std::find(siblings.begin(), siblings.end(), this);
	return it != siblings.begin() ? *(it - 1) : nullptr;
}

// Hides the window's top view, so a view placed directly in a window reports no parent. Code here
// that needs the real link uses fParent.
BView* BView::Parent() const
{
	return fParent != nullptr && !fParent->fTopView ? fParent : nullptr;
}

// Searches this view first, then each child's subtree in order, and returns the first match. The
// top view's own name is not compared.
BView* BView::FindView(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	if (!fTopView && strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	for (BView* child : fChildren) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}

// Works from parent to children: the view is known to the window and the server before its
// AttachedToWindow() runs, and AllAttached() comes once the whole subtree is attached.
void BView::AttachTree(BWindow* window)
{
	fWindow = window;
	window->AddHandler(this);
	SendCreate();
	fNeedsDraw = true;
	window->ViewInvalidated(this);
	AttachedToWindow();
	// Children added by AttachedToWindow are attached by AddChild itself.
	std::vector<BView*> children = fChildren;
	for (BView* child : children) {
		if (child->fWindow == nullptr)
			child->AttachTree(window);
	}
	AllAttached();
	if (fFlags & B_PULSE_NEEDED)
		window->SetPulseRate(window->PulseRate());
}

// DetachedFromWindow() runs before the children are detached and AllDetached() after. Both hooks
// still see fWindow, which is cleared last.
void BView::DetachTree()
{
	DetachedFromWindow();
	// A copy, so that a hook that changes the child list does not disturb the loop.
	std::vector<BView*> children = fChildren;
	for (BView* child : children)
		child->DetachTree();
	AllDetached();
	BWindow* window = fWindow;
	window->ViewDetached(this);
	window->RemoveHandler(this);
	fWindow = nullptr;
}

// --- Server ------------------------------------------------------------------------------------

kit::ViewDescription BView::Description() const
{
	kit::ViewDescription description;
	description.parent = fParent != nullptr ? fParent->Token() : -1;
	description.name = Name();
	description.frame = fFrame;
	description.origin = fOrigin;
	description.viewColor = fViewColor;
	description.flags = fFlags;
	// Tells only this view's own count; hidden ancestors are not included.
	description.hidden = fHidden > 0;
	return description;
}

void BView::SendCreate()
{
	if (fWindow == nullptr)
		return;
	// The next sibling's token gives the place in the order. It is -1 for the last child and also
	// while the sibling is not attached yet, as when AttachTree() walks the children from first to
	// last.
	BView* next = NextSibling();
	kit::server_link()->Send(kit::CreateView{fWindow->Token(), Token(),
		next != nullptr && next->fWindow != nullptr ? next->Token() : -1, Description()});
}

void BView::SendUpdate()
{
	if (fWindow == nullptr)
		return;
	kit::server_link()->Send(kit::UpdateView{fWindow->Token(), Token(), Description()});
}

void BView::SendDestroy()
{
	if (fWindow == nullptr)
		return;
	kit::server_link()->Send(kit::DestroyView{fWindow->Token(), Token()});
}

// --- Geometry ----------------------------------------------------------------------------------

BRect BView::Bounds() const
{
	// The frame's size placed at the scroll origin: a frame of (10, 10, 110, 60) scrolled to (0,
	// 20) has the bounds (0, 20, 100, 70).
	return BRect(fOrigin.x, fOrigin.y, fOrigin.x + fFrame.Width(), fOrigin.y + fFrame.Height());
}

// Moves, resizes and layout by the parent all come through here. It only notes what changed;
// FrameMoved() and FrameResized() are called later, by DeliverFrameEvents().
void BView::SetFrame(BRect frame)
{
	bool moved = frame.LeftTop() != fFrame.LeftTop();
	float dw = frame.Width() - fFrame.Width();
	float dh = frame.Height() - fFrame.Height();
	if (!moved && dw == 0 && dh == 0)
		return;
	// Stored before the children are resized, so that they already see the new size of their
	// parent.
	fFrame = frame;
	if (moved)
		fFrameMoved = true;
	if (dw != 0 || dh != 0) {
		fFrameResized = true;
		for (BView* child : fChildren)
			child->ParentResized(dw, dh);
		Invalidate();
	}
	if (fWindow != nullptr && (fFlags & B_FRAME_EVENTS))
		fWindow->FrameEventPending();
	SendUpdate();
}

// Takes the change in the parent's size and applies the horizontal rule from the low four bits of
// the resizing mode and the vertical one from the next four. If the parent grows by 10, edges at
// 50 and 90 become 60 and 100 under rule 2, 50 and 100 under rule 3, and 55 and 95 under rule 4.
void BView::ParentResized(float dw, float dh)
{
	BRect frame = fFrame;
	auto follow = [](uint32 rule, float delta, float& low, float& high) {
		switch (rule) {
			case 2:  // the far edge only
				low += delta;
				high += delta;
				break;
			case 3:  // both edges
				high += delta;
				break;
			case 4:  // the centre
				low += delta / 2;
				high += delta / 2;
				break;
			default:  // the near edge
				break;
		}
	};
	follow(fResizingMode & 0x0f, dw, frame.left, frame.right);
	follow((fResizingMode >> 4) & 0x0f, dh, frame.top, frame.bottom);
	SetFrame(frame);
}

void BView::MoveBy(float dx, float dy)
{
	SetFrame(fFrame.OffsetByCopy(dx, dy));
}

void BView::MoveTo(BPoint where)
{
	SetFrame(fFrame.OffsetToCopy(where.x, where.y));
}

void BView::ResizeBy(float dw, float dh)
{
	ResizeTo(fFrame.Width() + dw, fFrame.Height() + dh);
}

void BView::ResizeTo(float width, float height)
{
	BRect frame = fFrame;
	frame.right = frame.left + width;
	frame.bottom = frame.top + height;
	SetFrame(frame);
}

void BView::ScrollBy(float dx, float dy)
{
	ScrollTo(fOrigin + BPoint(dx, dy));
}

// The frame stays put and only the origin of the bounds moves, so the children keep their frames
// as well.
void BView::ScrollTo(BPoint where)
{
	if (where == fOrigin)
		return;
	fOrigin = where;
	SendUpdate();
	Invalidate();
}

void BView::ConvertToParent(BPoint* point) const { *point = ConvertToParent(*point); }
void BView::ConvertFromParent(BPoint* point) const { *point = ConvertFromParent(*point); }
void BView::ConvertToScreen(BPoint* point) const { *point = ConvertToScreen(*point); }
void BView::ConvertFromScreen(BPoint* point) const { *point = ConvertFromScreen(*point); }

BPoint BView::ConvertToParent(BPoint point) const
{
	// With the origin at (0, 20) and the frame at (10, 10), the point (5, 25) becomes (15, 15).
	return point - fOrigin + fFrame.LeftTop();
}

BPoint BView::ConvertFromParent(BPoint point) const
{
	return point - fFrame.LeftTop() + fOrigin;
}

BRect BView::ConvertToParent(BRect rect) const
{
	return BRect(ConvertToParent(rect.LeftTop()), ConvertToParent(rect.RightBottom()));
}

BRect BView::ConvertFromParent(BRect rect) const
{
	return BRect(ConvertFromParent(rect.LeftTop()), ConvertFromParent(rect.RightBottom()));
}

BPoint BView::ConvertToWindow(BPoint point) const
{
	for (const BView* view = this; view != nullptr && !view->fTopView; view = view->fParent)
		point = view->ConvertToParent(point);
	return point;
}

BPoint BView::ConvertFromWindow(BPoint point) const
{
	// The conversion has to run from the outermost view inwards, but the links lead outwards, so
	// the path is gathered first and then walked in reverse.
	std::vector<const BView*> chain;
	for (const BView* view = this; view != nullptr && !view->fTopView; view = view->fParent)
		chain.push_back(view);
	for (auto it = chain.rbegin(); it != chain.rend(); ++it)
		point = (*it)->ConvertFromParent(point);
	return point;
}

BRect BView::ConvertToWindow(BRect rect) const
{
	return BRect(ConvertToWindow(rect.LeftTop()), ConvertToWindow(rect.RightBottom()));
}

BPoint BView::ConvertToScreen(BPoint point) const
{
	point = ConvertToWindow(point);
	return fWindow != nullptr ? fWindow->ConvertToScreen(point) : point;
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	// Without a window the point is taken to be in the outermost view's parent coordinates
	// already, which mirrors ConvertToScreen().
	if (fWindow != nullptr)
		point = fWindow->ConvertFromScreen(point);
	return ConvertFromWindow(point);
}

BRect BView::ConvertToScreen(BRect rect) const
{
	return BRect(ConvertToScreen(rect.LeftTop()), ConvertToScreen(rect.RightBottom()));
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	return BRect(ConvertFromScreen(rect.LeftTop()), ConvertFromScreen(rect.RightBottom()));
}

void BView::SetToolTip(const char* text)
{
	std::string value = text != nullptr ? text : "";
	// Null was turned into an empty text above, so it clears a tip, and an unchanged tip sends
	// nothing.
	if (value == fToolTip)
		return;
	fToolTip = value;
	BMessage message;
	message.AddString("text", value.c_str());
	kit::ExtensionCommand command{kit::kSetToolTip, fWindow != nullptr ? fWindow->Token() : -1,
		Token(), std::move(message), {}};
	kit::server_link()->Send(std::move(command));
}

// Returns the number that the caller passes to ProvideDraggedFiles() to name the paths for this
// drag.
int32 BView::DragFiles(int32 count, const char* label)
{
	// Shared by all views, and atomic so that calls from different threads still get different
	// numbers.
	static std::atomic<int32> nextDrag{1};
	int32 drag = nextDrag++;
	BMessage message;
	message.AddInt32("drag", drag);
	message.AddInt32("count", count);
	message.AddString("label", label != nullptr ? label : "");
	kit::ExtensionCommand command{kit::kStartFileDrag, fWindow != nullptr ? fWindow->Token() : -1,
		Token(), std::move(message), {}};
	kit::server_link()->Send(std::move(command));
	return drag;
}

void BView::ProvideDraggedFiles(int32 drag, const std::vector<std::string>& paths)
{
	BMessage message;
	message.AddInt32("drag", drag);
	for (const std::string& path : paths)
		message.AddString("path", path.c_str());
	kit::ExtensionCommand command{kit::kProvideFiles, -1, -1, std::move(message), {}};
	kit::server_link()->Send(std::move(command));
}

void BView::SetFlags(uint32 flags)
{
	if (flags == fFlags)
		return;
	// Worked out before fFlags is overwritten; only a change of the pulse flag makes the window
	// set its pulse rate again.
	bool pulse = (flags & B_PULSE_NEEDED) != (fFlags & B_PULSE_NEEDED);
	fFlags = flags;
	SendUpdate();
	if (pulse && fWindow != nullptr)
		fWindow->SetPulseRate(fWindow->PulseRate());
}

// Hide() and Show() nest: after two calls of Hide(), one Show() leaves the view hidden. The server
// hears only of the steps between 0 and 1, and a surplus Show() is put back to 0.
void BView::Show()
{
	if (--fHidden == 0)
		SendUpdate();
	if (fHidden < 0)
		fHidden = 0;
}

void BView::Hide()
{
	if (++fHidden == 1)
		SendUpdate();
}

bool BView::IsHidden() const
{
	return IsHidden(nullptr);
}

// Checks this view and its ancestors, stopping before lookingFrom, whose own state does not count.
bool BView::IsHidden(const BView* lookingFrom) const
{
	for (const BView* view = this; view != nullptr && view != lookingFrom; view = view->fParent) {
		if (view->fHidden > 0)
			return true;
	}
	return false;
}

// --- Drawing state -----------------------------------------------------------------------------

void BView::SetViewColor(rgb_color color)
{
	if (color == fViewColor)
		return;
	fViewColor = color;
	SendUpdate();
}

void BView::SetHighColor(rgb_color color) { fHighColor = color; }
void BView::SetLowColor(rgb_color color) { fLowColor = color; }
void BView::SetDrawingMode(drawing_mode mode) { fDrawingMode = mode; }
void BView::SetPenSize(float size) { fPenSize = size > 0 ? size : 0; }

// Measures the last drawn string only when the pen is asked for. A string 30 wide drawn at (10,
// 20) gives (40, 20); clearing fPenText keeps the width from being added again.
BPoint BView::PenLocation() const
{
	if (!fPenText.empty()) {
		fPen.x += fFont.StringWidth(fPenText.c_str());
		fPenText.clear();
	}
	return fPen;
}

void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == nullptr)
		return;
	// Settles the pen while the old font is still set, because the pending string was drawn in
	// that font and must be measured with it.
	PenLocation();
	kit::FontDescription described = fFont.Description();
	if (mask & B_FONT_FAMILY_AND_STYLE) {
		described.family = font->Description().family;
		described.fixed = font->Description().fixed;
		described.face = font->Description().face;
	}
	if (mask & B_FONT_SIZE)
		described.size = font->Description().size;
	if (mask & B_FONT_FACE)
		described.face = font->Description().face;
	fFont = BFont(described);
}

void BView::SetFontSize(float size)
{
	// As in SetFont(), the pending string must be measured at the old size.
	PenLocation();
	fFont.SetSize(size);
}

float BView::StringWidth(const char* text) const
{
	return fFont.StringWidth(text);
}

float BView::StringWidth(const char* text, int32 length) const
{
	return fFont.StringWidth(text, length);
}

void BView::GetFontHeight(font_height* height) const
{
	fFont.GetHeight(height);
}

// --- Drawing -----------------------------------------------------------------------------------

DrawOp BView::MakeOp(DrawOpKind kind, pattern p) const
{
	DrawOp op;
	op.kind = kind;
	op.mode = fDrawingMode;
	// A pattern other than solid high or solid low becomes one flat colour, the mean of both: 0
	// and 255 give 127. The sums are computed as int, so they do not overflow a byte.
	if (p == B_SOLID_LOW)
		op.color = fLowColor;
	else if (p == B_SOLID_HIGH)
		op.color = fHighColor;
	else
		op.color = make_color(uint8((fHighColor.red + fLowColor.red) / 2),
			uint8((fHighColor.green + fLowColor.green) / 2),
			uint8((fHighColor.blue + fLowColor.blue) / 2),
			uint8((fHighColor.alpha + fLowColor.alpha) / 2));
	op.lowColor = fLowColor;
	op.penSize = fPenSize;
	return op;
}

void BView::Record(DrawOp&& op)
{
	if (fWindow == nullptr)
		return;
	if (fRecording == nullptr) {
		// Drawing outside Draw(): a new layer over the last update's list, sent at the end of
		// the window's current message.
		if (!fDirectDirty) {
			// Once a layer has been flushed, the next operation starts an empty one, so direct
			// layers replace each other instead of adding up.
			fDirectList = std::make_shared<kit::DisplayList>();
			fDirectDirty = true;
			fWindow->DirectDrawing(this);
		}
		fDirectList->ops.push_back(std::move(op));
		return;
	}
	fRecording->ops.push_back(std::move(op));
}

void BView::StrokeLine(BPoint to, pattern p)
{
	StrokeLine(PenLocation(), to, p);
}

void BView::StrokeLine(BPoint from, BPoint to, pattern p)
{
	DrawOp op = MakeOp(DrawOpKind::StrokeLine, p);
	op.points[0] = from;
	op.points[1] = to;
	// Leaves the pen at the end of the line, so that a following StrokeLine(to) continues from
	// there.
	MovePenTo(to);
	Record(std::move(op));
}

void BView::StrokeRect(BRect rect, pattern p)
{
	DrawOp op = MakeOp(DrawOpKind::StrokeRect, p);
	op.rect = rect;
	Record(std::move(op));
}

void BView::FillRect(BRect rect, pattern p)
{
	DrawOp op = MakeOp(DrawOpKind::FillRect, p);
	op.rect = rect;
	Record(std::move(op));
}

void BView::StrokeRoundRect(BRect rect, float radiusX, float radiusY, pattern p)
{
	DrawOp op = MakeOp(DrawOpKind::StrokeRoundRect, p);
	op.rect = rect;
	op.radiusX = radiusX;
	op.radiusY = radiusY;
	Record(std::move(op));
}

void BView::FillRoundRect(BRect rect, float radiusX, float radiusY, pattern p)
{
	DrawOp op = MakeOp(DrawOpKind::FillRoundRect, p);
	op.rect = rect;
	op.radiusX = radiusX;
	op.radiusY = radiusY;
	Record(std::move(op));
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
	DrawOp op = MakeOp(DrawOpKind::StrokeEllipse, p);
	op.rect = rect;
	Record(std::move(op));
}

void BView::FillEllipse(BRect rect, pattern p)
{
	DrawOp op = MakeOp(DrawOpKind::FillEllipse, p);
	op.rect = rect;
	Record(std::move(op));
}

void BView::StrokeTriangle(BPoint a, BPoint b, BPoint c, pattern p)
{
	DrawOp op = MakeOp(DrawOpKind::StrokeTriangle, p);
	op.points[0] = a;
	op.points[1] = b;
	op.points[2] = c;
	Record(std::move(op));
}

void BView::FillTriangle(BPoint a, BPoint b, BPoint c, pattern p)
{
	DrawOp op = MakeOp(DrawOpKind::FillTriangle, p);
	op.points[0] = a;
	op.points[1] = b;
	op.points[2] = c;
	Record(std::move(op));
}

// Opens a batch in which each line has its own colour and which is recorded as a single operation.
// fLineArrayOp is 0 while the batch is open and -1 after EndLineArray().
void BView::BeginLineArray(int32 count)
{
	fLineArrayCapacity = std::clamp(count, 0, 1 << 20);
	fLineArrayOp = 0;
	fPendingLines.clear();
	fPendingLines.reserve(size_t(fLineArrayCapacity));
}

void BView::AddLine(BPoint from, BPoint to, rgb_color color)
{
	// Lines outside a batch, or beyond the announced count, are dropped.
	if (fLineArrayOp < 0 || int32(fPendingLines.size()) >= fLineArrayCapacity)
		return;
	fPendingLines.push_back({from, to, color});
}

void BView::EndLineArray()
{
	if (fLineArrayOp < 0)
		return;
	fLineArrayOp = -1;
	DrawOp op = MakeOp(DrawOpKind::LineArray, B_SOLID_HIGH);
	op.lines = std::move(fPendingLines);
	// A moved-from vector has no specified content, so it is emptied explicitly.
	fPendingLines.clear();
	Record(std::move(op));
}

void BView::DrawString(const char* text)
{
	DrawString(text, PenLocation());
}

void BView::DrawString(const char* text, BPoint where)
{
	if (text == nullptr)
		return;
	DrawString(text, int32(strlen(text)), where);
}

void BView::DrawString(const char* text, int32 length, BPoint where)
{
	if (text == nullptr || length <= 0 || fWindow == nullptr)
		return;
	DrawOp op = MakeOp(DrawOpKind::DrawString, B_SOLID_HIGH);
	// Stops at a terminating zero even when length reaches further.
	op.text.assign(text, strnlen(text, size_t(length)));
	op.points[0] = where;
	kit::DisplayList* list = fRecording;
	if (list == nullptr) {
		// Record() is used here only for creating the layer and telling the window; the copy is
		// taken out again, because its font index is not set yet.
		Record(DrawOp(op));  // opens the direct layer
		list = fDirectList.get();
		list->ops.pop_back();
	}
	// Operations refer to fonts by index into their list. Only the last entry is compared, so a
	// run of strings in one font shares an entry, while switching from A to B and back to A makes
	// three.
	if (list->fonts.empty() || !(list->fonts.back() == fFont.Description()))
		list->fonts.push_back(fFont.Description());
	op.font = int32(list->fonts.size()) - 1;
	// The pen's new place is left for PenLocation() to work out from these two fields.
	fPen = where;
	fPenText.assign(op.text);
	list->ops.push_back(std::move(op));
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, PenLocation());
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == nullptr || !bitmap->IsValid())
		return;
	// Source and destination have the same size here, so the bitmap is drawn unscaled.
	BRect bounds = bitmap->Bounds();
	DrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where.x, where.y));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect destination)
{
	if (bitmap == nullptr || !bitmap->IsValid())
		return;
	DrawBitmap(bitmap, bitmap->Bounds(), destination);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
	if (bitmap == nullptr || !bitmap->IsValid() || fWindow == nullptr)
		return;
	uint64 hash;
	// The pixels are sent only when the bitmap reports a need for it. They are copied, so later
	// changes to the bitmap do not touch the message, and they go out before the display list that
	// refers to them.
	if (bitmap->NeedsUpload(&hash)) {
		auto bits = std::make_shared<std::vector<uint8>>(
			static_cast<const uint8*>(bitmap->Bits()),
			static_cast<const uint8*>(bitmap->Bits()) + bitmap->BitsLength());
		kit::server_link()->Send(kit::UploadBitmap{bitmap->ServerToken(), bitmap->Width(),
			bitmap->Height(), bitmap->ColorSpace(), bitmap->BytesPerRow(), std::move(bits)});
		bitmap->MarkUploaded(hash);
	}
	DrawOp op = MakeOp(DrawOpKind::DrawBitmap, B_SOLID_HIGH);
	op.bitmap = bitmap->ServerToken();
	// The source relative to the bitmap's own top-left pixel.
	op.source = source.OffsetByCopy(-bitmap->Bounds().left, -bitmap->Bounds().top);
	op.rect = destination;
	Record(std::move(op));
}

void BView::DrawNativeControl(const kit::NativeControl& control, BRect frame)
{
	DrawOp op = MakeOp(DrawOpKind::NativeControl, B_SOLID_HIGH);
	op.rect = frame;
	op.control = control;
	Record(std::move(op));
}

void BView::Invalidate()
{
	fNeedsDraw = true;
	if (fWindow != nullptr)
		fWindow->ViewInvalidated(this);
}

// The rectangle is ignored: a view's display list is replaced as a whole, so a partial redraw
// would lose the rest.
void BView::Invalidate(BRect)
{
	Invalidate();
}

void BView::Flush()
{
	FlushDirect();
}

void BView::RunDraw()
{
	// Cleared before Draw() runs, so that an Invalidate() made inside Draw() asks for another
	// round.
	fNeedsDraw = false;
	if (!(fFlags & B_WILL_DRAW) || fWindow == nullptr)
		return;
	auto list = std::make_shared<kit::DisplayList>();
	list->ops.reserve(fUpdateList->ops.size());
	// From here until it is reset, Record() and DrawString() add to this list instead of a direct
	// layer.
	fRecording = list.get();
	fInDraw = true;
	Draw(Bounds());
	fInDraw = false;
	fRecording = nullptr;
	// A view that the server does not erase keeps its last look when its Draw skips: the
	// server shows what it drew before, as a screen would keep its pixels.
	if (list->ops.empty() && fViewColor == B_TRANSPARENT_COLOR)
		return;
	fUpdateList = std::move(list);
	// The new list replaces the whole look of the view, so direct drawing made before it is
	// dropped, even if it was not yet sent.
	fDirectList.reset();
	fDirectDirty = false;
	kit::server_link()->Send(kit::SetDisplayList{fWindow->Token(), Token(), fUpdateList});
}

void BView::FlushDirect()
{
	if (!fDirectDirty || fWindow == nullptr)
		return;
	fDirectDirty = false;
	// Sends a merged copy, since fUpdateList itself was handed to the server link and has to stay
	// unchanged as the base for later layers.
	auto combined = std::make_shared<kit::DisplayList>(LastDisplayList());
	kit::server_link()->Send(kit::SetDisplayList{fWindow->Token(), Token(), std::move(combined)});
}

// Puts the direct layer's operations after those of the last update, so they appear on top.
kit::DisplayList BView::LastDisplayList() const
{
	kit::DisplayList list = *fUpdateList;
	if (fDirectList) {
		int32 fontBase = int32(list.fonts.size());
		list.fonts.insert(list.fonts.end(), fDirectList->fonts.begin(), fDirectList->fonts.end());
		for (const DrawOp& op : fDirectList->ops) {
			list.ops.push_back(op);
			// The layer's fonts now follow the base list's, so indices shift: with two base fonts,
			// font 0 of the layer becomes 2. A negative index means no font and is kept.
			if (op.font >= 0)
				list.ops.back().font = op.font + fontBase;
		}
	}
	return list;
}

// Several frame changes since the last delivery give at most one call of each hook, with the final
// frame.
void BView::DeliverFrameEvents()
{
	bool moved = fFrameMoved;
	bool resized = fFrameResized;
	// Reset before the hooks run, so that a hook that moves or resizes the view again leaves a new
	// event pending.
	fFrameMoved = false;
	fFrameResized = false;
	if (fFlags & B_FRAME_EVENTS) {
		if (moved)
			FrameMoved(fFrame.LeftTop());
		if (resized)
			FrameResized(fFrame.Width(), fFrame.Height());
	}
}

// --- Input -------------------------------------------------------------------------------------

void BView::GetMouse(BPoint* location, uint32* buttons, bool checkQueue)
{
	BPoint where;
	uint32 held = 0;
	bool found = false;
	if (checkQueue && fWindow != nullptr) {
		BMessageQueue* queue = fWindow->MessageQueue();
		queue->Lock();
		// Takes the oldest queued move or release, so that a tracking loop sees the pointer's path
		// step by step. The queue stays locked from the search to the removal.
		for (int32 i = 0; BMessage* message = queue->FindMessage(i); i++) {
			if (message->what != B_MOUSE_MOVED && message->what != B_MOUSE_UP)
				continue;
			message->FindPoint("where", &where);
			int32 value = 0;
			message->FindInt32("buttons", &value);
			held = message->what == B_MOUSE_UP ? 0 : uint32(value);
			found = true;
			// A release stays queued, so that MouseUp still comes.
			if (message->what == B_MOUSE_MOVED && queue->RemoveMessage(message))
				delete message;
			break;
		}
		queue->Unlock();
	}
	// With nothing queued, the window's current input state is read under its mutex, which guards
	// the place and the buttons as a pair.
	if (!found && fWindow != nullptr) {
		std::lock_guard lock(fWindow->Input()->mutex);
		where = fWindow->Input()->where;
		held = fWindow->Input()->buttons;
	}
	// Either pointer may be null when the caller does not need that value.
	if (location != nullptr)
		*location = ConvertFromWindow(where);
	if (buttons != nullptr)
		*buttons = held;
}

status_t BView::SetMouseEventMask(uint32 mask, uint32)
{
	fEventMask = mask;
	return B_OK;
}
