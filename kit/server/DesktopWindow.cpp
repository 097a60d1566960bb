/*
 * Reads back, through Qt's own getters, what a kit window tells the desktop. The query is a lambda
 * handed to ask_qt_server, which fills a DesktopWindow for the caller; a token with no window
 * makes it return false before any field is set.
 */
#include "kit/server/DesktopWindow.h"

#include <QApplication>
#include <QIcon>
#include <QWindow>
#include <algorithm>

#include "kit/server/QtServer.h"
#include "kit/server/QtWindow.h"
#include "kit/server/ServerCall.h"

namespace kit {

namespace {

// As Qt's X platform names the instance: RESOURCE_NAME, else the program's name.
QString instance_name()
{
	QString name = qEnvironmentVariable("RESOURCE_NAME");
	// Only the part after the last slash is kept: "/opt/bin/editor" gives "editor". An empty
	// RESOURCE_NAME counts as unset.
	if (name.isEmpty() && !QCoreApplication::arguments().isEmpty())
		name = QCoreApplication::arguments().front().section('/', -1);
	return name;
}

}

bool inspect_desktop_window(int32 windowToken, DesktopWindow* window, bigtime_t timeout)
{
	return ask_qt_server<DesktopWindow>([windowToken](qt::QtServer& server,
			DesktopWindow& seen) {
		qt::QtWindow* widget = server.WindowFor(windowToken);
		if (widget == nullptr)
			return false;
		seen.title = widget->windowTitle().toStdString();
		seen.instanceName = instance_name().toStdString();
		seen.className = QCoreApplication::applicationName().toStdString();
		seen.desktopEntry = QGuiApplication::desktopFileName().toStdString();
		for (const QSize& size : widget->windowIcon().availableSizes())
			seen.iconSizes.push_back(size.width());
		std::sort(seen.iconSizes.begin(), seen.iconSizes.end());
		// A widget has no QWindow until its native window is created; until then it reports no
		// owner, -1.
		QWindow* owner = widget->windowHandle() ? widget->windowHandle()->transientParent()
			: nullptr;
		seen.transientFor = owner != nullptr ? server.TokenOf(owner) : -1;
		seen.modal = widget->windowModality() != Qt::NonModal;
		return true;
	}, window, timeout);
}

}
