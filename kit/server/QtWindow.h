#pragma once
// One top-level Qt window per kit window. It keeps the view tree and display lists it was
// sent and replays them when Qt asks for paint; input becomes messages posted to the kit
// window's looper, past its queue's bound. It never waits for a looper.

#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "kit/interface/ServerProtocol.h"
#include "kit/server/QtReplay.h"

namespace kit::qt {

class QtServer;

class QtWindow final : public QWidget {
public:
	QtWindow(QtServer* server, const CreateWindow& command);
	~QtWindow() override;

	int32 Token() const { return fToken; }
	void SetDescription(const WindowDescription& description);
	void CreateView(const kit::CreateView& command);
	void UpdateView(const kit::UpdateView& command);
	void DestroyView(int32 view);
	void SetDisplayList(int32 view, std::shared_ptr<const DisplayList> list);
	// The views under a point of the window, innermost first (defined with the extensions).
	std::vector<int32> ViewsAt(QPoint where) const;
	// The kit has destroyed the window: a close is no longer a request.
	void Release() { fReleased = true; }
	// Published after the next paint: what paints meanwhile is what the text describes.
	void SetStatusText(const QString& text);
	// What was published last.
	const QString& PublishedStatus() const { return fPublished; }

protected:
	void paintEvent(QPaintEvent* event) override;
	void mousePressEvent(QMouseEvent* event) override;
	void mouseDoubleClickEvent(QMouseEvent* event) override;
	void mouseReleaseEvent(QMouseEvent* event) override;
	void mouseMoveEvent(QMouseEvent* event) override;
	void wheelEvent(QWheelEvent* event) override;
	void keyPressEvent(QKeyEvent* event) override;
	void keyReleaseEvent(QKeyEvent* event) override;
	void resizeEvent(QResizeEvent* event) override;
	void moveEvent(QMoveEvent* event) override;
	void closeEvent(QCloseEvent* event) override;
	void changeEvent(QEvent* event) override;
	bool focusNextPrevChild(bool next) override;
	bool event(QEvent* event) override;

private:
	struct ViewNode {
		ViewDescription description;
		std::vector<int32> children;
		std::shared_ptr<const DisplayList> list;
		TextCache texts;
	};

	void PaintView(QPainter& painter, int32 view, QPointF parentOrigin, QRectF clip);
	void EraseView(int32 view);
	std::vector<int32>& SiblingsOf(int32 parent);
	void PostMouse(uint32 what, QMouseEvent* event, int32 clicks);
	void PostKey(uint32 what, QKeyEvent* event);
	void Post(BMessage message);
	void ApplyGeometry();
	// Stands above the window the description names, or none.
	void ApplyOwner();
	void PublishStatus();

	QtServer* fServer;
	int32 fToken;
	WindowDescription fDescription;
	std::shared_ptr<LooperPort> fPort;
	std::shared_ptr<WindowInput> fInput;
	std::map<int32, ViewNode> fViews;
	std::vector<int32> fTopViews;
	QSize fKitSize;
	QPoint fKitPosition;
	bool fReleased = false;
	bool fApplying = false;
	QString fStatus;
	QString fPublished;
	bool fStatusWaits = false;  // for a paint
};

}
