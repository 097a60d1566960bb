#pragma once
// A rectangle of a window that draws itself and takes input. A view belongs to its window's
// looper and is used with that window locked; it owns its children. Draw() records the
// drawing calls into a display list that the display server keeps and replays; drawing
// outside Draw() (a direct call from a pulse, say) goes on top of the last Draw's list until
// the next update of the view.

#include <memory>
#include <string>
#include <vector>

#include "kit/app/Handler.h"
#include "kit/interface/Font.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/ServerProtocol.h"
#include "kit/support/Rect.h"

class BBitmap;
class BMessage;
class BWindow;

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	~BView() override;

	// Hooks.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	// The default passes the wheel on to the parent.
	virtual void MouseWheel(float deltaX, float deltaY);
	// The default passes the key to the parent, except Tab, which moves the focus.
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void Pulse();
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	virtual void MakeFocus(bool focus = true);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();
	void MessageReceived(BMessage* message) override;

	// The tree.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const { return int32(fChildren.size()); }
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	// Null for a view at the top of its window.
	BView* Parent() const;
	BWindow* Window() const { return fWindow; }
	// This view or a descendant with that name, depth first.
	BView* FindView(const char* name) const;

	// Geometry. The frame is in the parent's coordinates, the bounds in the view's own.
	BRect Frame() const { return fFrame; }
	BRect Bounds() const;
	void MoveBy(float dx, float dy);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
	void ResizeBy(float dw, float dh);
	void ResizeTo(float width, float height);
	void ScrollBy(float dx, float dy);
	void ScrollTo(BPoint where);
	void ScrollTo(float x, float y) { ScrollTo(BPoint(x, y)); }

	void ConvertToParent(BPoint* point) const;
	BPoint ConvertToParent(BPoint point) const;
	BRect ConvertToParent(BRect rect) const;
	void ConvertFromParent(BPoint* point) const;
	BPoint ConvertFromParent(BPoint point) const;
	BRect ConvertFromParent(BRect rect) const;
	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	BRect ConvertFromScreen(BRect rect) const;
	// Window coordinates (the kit's own addition, for hit tests and tests).
	BPoint ConvertToWindow(BPoint point) const;
	BPoint ConvertFromWindow(BPoint point) const;
	BRect ConvertToWindow(BRect rect) const;

	uint32 ResizingMode() const { return fResizingMode; }
	void SetResizingMode(uint32 mode) { fResizingMode = mode; }
	uint32 Flags() const { return fFlags; }
	virtual void SetFlags(uint32 flags);

	// Hiding nests: each Hide needs a Show. A view is hidden also while an ancestor is.
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	bool IsHidden(const BView* lookingFrom) const;

	// Colours and drawing state.
	virtual void SetViewColor(rgb_color color);
	void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetViewColor(make_color(r, g, b, a)); }
	rgb_color ViewColor() const { return fViewColor; }
	virtual void SetHighColor(rgb_color color);
	void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetHighColor(make_color(r, g, b, a)); }
	rgb_color HighColor() const { return fHighColor; }
	virtual void SetLowColor(rgb_color color);
	void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetLowColor(make_color(r, g, b, a)); }
	rgb_color LowColor() const { return fLowColor; }
	virtual void SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const { return fDrawingMode; }
	void SetPenSize(float size);
	float PenSize() const { return fPenSize; }
	void MovePenTo(BPoint where) { fPen = where; fPenText.clear(); }
	void MovePenTo(float x, float y) { MovePenTo(BPoint(x, y)); }
	void MovePenBy(float dx, float dy) { fPen = PenLocation() + BPoint(dx, dy); fPenText.clear(); }
	BPoint PenLocation() const;

	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const { *font = fFont; }
	void SetFontSize(float size);
	float StringWidth(const char* text) const;
	float StringWidth(const char* text, int32 length) const;
	void GetFontHeight(font_height* height) const;
	float LineHeight() const { return fFont.LineHeight(); }

	// Drawing. Shapes use the high colour unless the pattern says otherwise.
	void StrokeLine(BPoint to, pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint from, BPoint to, pattern p = B_SOLID_HIGH);
	void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
	void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeRoundRect(BRect rect, float radiusX, float radiusY, pattern p = B_SOLID_HIGH);
	void FillRoundRect(BRect rect, float radiusX, float radiusY, pattern p = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeTriangle(BPoint a, BPoint b, BPoint c, pattern p = B_SOLID_HIGH);
	void FillTriangle(BPoint a, BPoint b, BPoint c, pattern p = B_SOLID_HIGH);
	// One batch of lines, each with its own colour.
	void BeginLineArray(int32 count);
	void AddLine(BPoint from, BPoint to, rgb_color color);
	void EndLineArray();
	// Strings start at the baseline point (the pen when none is given) and move the pen on.
	void DrawString(const char* text);
	void DrawString(const char* text, BPoint where);
	void DrawString(const char* text, int32 length, BPoint where);
	// Bitmaps: with their top-left at the point (the pen when none is given), or a part of
	// the bitmap scaled into a rectangle.
	void DrawBitmap(const BBitmap* bitmap);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	void DrawBitmap(const BBitmap* bitmap, BRect destination);
	void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);
	void DrawBitmapAsync(const BBitmap* bitmap, BPoint where) { DrawBitmap(bitmap, where); }
	// A standard control in the desktop's style (for the kit's controls and lists).
	void DrawNativeControl(const kit::NativeControl& control, BRect frame);

	// Asks for Draw() at the next update of the window.
	void Invalidate();
	void Invalidate(BRect rect);
	// Sends what was drawn outside Draw() to the display server now.
	void Flush();
	void Sync() { Flush(); }

	// Input.
	// The pointer in view coordinates and the buttons held. With checkQueue the first mouse
	// move or release waiting in the window's queue is taken instead (moves are removed from
	// the queue); without one, the pointer as the display server last reported it.
	void GetMouse(BPoint* location, uint32* buttons, bool checkQueue = true);
	// The text the display server shows while the pointer rests over the view; "" for none.
	// A view may change it as the pointer moves over its parts.
	void SetToolTip(const char* text);
	// Drags files out of the view while the pointer's button is held: the files need not
	// exist until a drop takes them (see kStartFileDrag). The drag's id.
	int32 DragFiles(int32 count, const char* label);
	// The answer to B_COPY_TARGET: the files, absolute paths; none refuses the drop.
	static void ProvideDraggedFiles(int32 drag, const std::vector<std::string>& paths);
	const std::string& ToolTip() const { return fToolTip; }
	// With B_POINTER_EVENTS the view gets every move and the release of the current press.
	status_t SetMouseEventMask(uint32 mask, uint32 options = 0);
	bool IsFocus() const;

	// Kit internals.
	// What the view last drew: its last Draw's list, then what was drawn outside Draw since.
	kit::DisplayList LastDisplayList() const;
	// The drawing calls recorded since the last update of the view, without the direct ones.
	const kit::DisplayList& UpdateList() const { return *fUpdateList; }
	bool NeedsDraw() const { return fNeedsDraw; }
	void SetWindow(BWindow* window) { fWindow = window; }
	kit::ViewDescription Description() const;
	// Run by the window: an update of this view, then the end of a message (flush).
	void RunDraw();
	void FlushDirect();
	void DeliverFrameEvents();
	void ParentResized(float dw, float dh);

protected:
	// For the window's own top view.
	struct TopViewTag {};
	BView(TopViewTag, BRect frame);

private:
	friend class BWindow;

	void AttachTree(BWindow* window);
	void DetachTree();
	void SendCreate();
	void SendUpdate();
	void SendDestroy();
	void Record(kit::DrawOp&& op);
	kit::DrawOp MakeOp(kit::DrawOpKind kind, pattern p) const;
	void SetFrame(BRect frame);
	void InvalidateTree();

	std::vector<BView*> fChildren;
	BView* fParent = nullptr;
	BWindow* fWindow = nullptr;
	BRect fFrame;
	BPoint fOrigin;
	uint32 fResizingMode;
	uint32 fFlags;
	int32 fHidden = 0;
	bool fTopView = false;

	rgb_color fViewColor = {255, 255, 255, 255};
	rgb_color fHighColor = {0, 0, 0, 255};
	rgb_color fLowColor = {255, 255, 255, 255};
	drawing_mode fDrawingMode = B_OP_COPY;
	float fPenSize = 1;
	mutable BPoint fPen;
	// A string moves the pen by its width; measured only when the pen is next asked for.
	mutable std::string fPenText;
	BFont fFont;

	// Recording.
	std::shared_ptr<kit::DisplayList> fUpdateList;   // the last Draw's
	std::shared_ptr<kit::DisplayList> fDirectList;   // drawn outside Draw since then
	kit::DisplayList* fRecording = nullptr;           // where calls go now
	bool fInDraw = false;
	bool fDirectDirty = false;
	bool fNeedsDraw = true;
	int32 fLineArrayOp = -1;          // 0 while a line array is open
	int32 fLineArrayCapacity = 0;
	std::vector<kit::LineSegment> fPendingLines;

	bool fFrameMoved = false;
	bool fFrameResized = false;
	uint32 fEventMask = 0;
	std::string fToolTip;
};
