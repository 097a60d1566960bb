/*
 * Drags files out of a window while promising a list that is fetched only when a drop target reads
 * it. start_file_drag registers a LazyFiles under the drag's id and starts the drag from the event
 * loop. The first read posts B_COPY_TARGET to the view and waits in a nested loop, until
 * provide_drag_files finds the same object by id and hands it the paths. When the drag is over,
 * B_DRAG_ENDED tells the view whether it was accepted.
 */
#include "kit/server/QtFileDrag.h"

#include <QDrag>
#include <QEventLoop>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <map>
#include <mutex>

#include "kit/app/AppDefs.h"
#include "kit/app/Looper.h"
#include "kit/server/FileDrag.h"

namespace kit {

namespace {

// Guards gStandIn, which may be set on one thread while a drag reads it on another.
std::mutex gStandInMutex;
DropTargetStandIn gStandIn;

}

void set_drop_target_stand_in(DropTargetStandIn standIn)
{
	std::lock_guard lock(gStandInMutex);
	gStandIn = std::move(standIn);
}

}

namespace kit::qt {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");
// How long a drop waits for the files: an extraction of a large selection takes a while,
// and a drop target that waits longer has given up.
const int kWaitMilliseconds = 10 * 60 * 1000;

// Offers the list of files without having it: retrieving it asks the view and waits, the
// event loop running meanwhile. Asked once; what comes is kept for every later retrieval.
class LazyFiles final : public QMimeData {
public:
	LazyFiles(int32 drag, std::shared_ptr<LooperPort> port, int32 view)
		: fDrag(drag), fPort(std::move(port)), fView(view)
	{
	}

	QStringList formats() const override { return {kUriList}; }
	bool hasFormat(const QString& format) const override { return format == kUriList; }

	// An empty list is an answer too: it ends the wait, and later reads return no files without
	// asking again.
	void Provide(const std::vector<std::string>& paths)
	{
		fUrls.clear();
		for (const std::string& path : paths)
			fUrls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
		fAnswered = true;
		// Non-null only while a read is waiting; an answer that comes earlier just leaves
		// fAnswered set, and the read skips its loop.
		if (fLoop != nullptr)
			fLoop->quit();
	}

	int32 Drag() const { return fDrag; }

protected:
	QVariant retrieveData(const QString& format, QMetaType type) const override
	{
		if (format != kUriList)
			return {};
		if (!fAsked) {
			fAsked = true;
			BMessage wanted(B_COPY_TARGET);
			wanted.AddInt32("drag", fDrag);
			post_input(fPort, std::move(wanted), fView);
		}
		if (!fAnswered) {
			QEventLoop loop;
			fLoop = &loop;
			// The loop is the timer's context, so a timer still pending when the answer arrives
			// goes away with it. On a timeout fUrls is still empty and the target gets an empty
			// list.
			QTimer::singleShot(kWaitMilliseconds, &loop, &QEventLoop::quit);
			loop.exec();
			// The loop lives on this stack frame, so a later Provide must not find a pointer to
			// it.
			fLoop = nullptr;
		}
		// Raw readers get the text/uri-list form, one encoded URL per line ending in CRLF; others
		// get a list of QUrl values.
		if (type.id() == QMetaType::QByteArray || type.id() == QMetaType::QString) {
			QByteArray list;
			for (const QUrl& url : fUrls)
				list += url.toEncoded() + "\r\n";
			return type.id() == QMetaType::QString ? QVariant(QString::fromUtf8(list))
				: QVariant(list);
		}
		QVariantList urls;
		for (const QUrl& url : fUrls)
			urls.append(url);
		return urls;
	}

private:
	int32 fDrag;
	std::shared_ptr<LooperPort> fPort;
	int32 fView;
	mutable bool fAsked = false;
	mutable bool fAnswered = false;
	mutable QEventLoop* fLoop = nullptr;
	QList<QUrl> fUrls;
};

std::map<int32, QPointer<LazyFiles>>& drags()
{
	// The entries do not own the objects: a QPointer turns null once Qt deletes the mime data.
	static std::map<int32, QPointer<LazyFiles>> map;
	return map;
}

QPixmap drag_picture(const QWidget* widget, const QString& label)
{
	QFontMetrics metrics(widget->font());
	// Six pixels of margin on each side, 400 at most: a label 500 wide would need 512, so it gets
	// 400 and is elided to 388.
	QPixmap picture(std::min(metrics.horizontalAdvance(label) + 12, 400), metrics.height() + 8);
	picture.fill(QColor(255, 255, 255, 200));
	QPainter painter(&picture);
	painter.setPen(widget->palette().color(QPalette::Text));
	painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
	painter.drawText(picture.rect().adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
		metrics.elidedText(label, Qt::ElideMiddle, picture.width() - 12));
	return picture;
}

Qt::DropAction run_drag(QDrag* drag)
{
	DropTargetStandIn standIn;
	{
		std::lock_guard lock(gStandInMutex);
		standIn = gStandIn;
	}
	if (!standIn)
		return drag->exec(Qt::CopyAction, Qt::CopyAction);
	QMimeData* data = drag->mimeData();
	std::vector<std::string> formats;
	for (const QString& format : data->formats())
		formats.push_back(format.toStdString());
	TakeFiles take = [data] {
		std::vector<std::string> paths;
		// Goes through retrieveData like a real drop, so it also asks the view and waits. Trimming
		// removes the CR left by the split, and the empty last piece is no local file.
		for (const QByteArray& line : data->data(kUriList).split('\n')) {
			QUrl url = QUrl::fromEncoded(line.trimmed());
			if (url.isLocalFile())
				paths.push_back(url.toLocalFile().toStdString());
		}
		return paths;
	};
	return standIn(formats, take) ? Qt::CopyAction : Qt::IgnoreAction;
}

}

void start_file_drag(QWidget* window, int32 windowToken, const ExtensionCommand& command)
{
	std::shared_ptr<LooperPort> port = port_for_token(windowToken);
	int32 id = command.message.GetInt32("drag", 0);
	int32 view = command.view;
	auto* files = new LazyFiles(id, port, view);
	drags()[id] = files;
	QPointer<QWidget> source = window;
	QString label = QString::fromUtf8(command.message.GetString("label", ""));
	// From the event loop, not from within the command's handling: the drag runs a loop of
	// its own until it ends.
	QTimer::singleShot(0, window, [source, files, id, view, port, label] {
		Qt::DropAction action = Qt::IgnoreAction;
		if (!source.isNull()) {
			auto* drag = new QDrag(source.data());
			// The drag takes ownership of the files here, so only the branch without a drag
			// deletes them.
			drag->setMimeData(files);
			drag->setPixmap(drag_picture(source.data(), label));
			action = run_drag(drag);
			drag->deleteLater();
		} else {
			delete files;
		}
		// From here on, an answer that comes late for this id finds no entry and is dropped.
		drags().erase(id);
		BMessage ended(B_DRAG_ENDED);
		ended.AddInt32("drag", id);
		ended.AddBool("accepted", action != Qt::IgnoreAction);
		post_input(port, std::move(ended), view);
	});
}

void provide_drag_files(const ExtensionCommand& command)
{
	auto found = drags().find(command.message.GetInt32("drag", 0));
	if (found == drags().end() || found->second.isNull())
		return;
	std::vector<std::string> paths;
	const char* path = nullptr;
	// Reads the paths by index until one is missing; with none at all, Provide still runs and
	// wakes the waiting read.
	for (int32 i = 0; command.message.FindString("path", i, &path) == B_OK; i++)
		paths.push_back(path);
	found->second->Provide(paths);
}

}
