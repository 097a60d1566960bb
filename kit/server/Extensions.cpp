/*
 * Finds the backend by dynamic_cast and hands it to the matching installer; a null or other server
 * gets no extensions.
 */
#include "kit/server/Extensions.h"

#include "kit/server/HeadlessExtensions.h"
#include "kit/server/QtExtensions.h"
#include "kit/server/QtServer.h"

namespace kit {

void install_server_extensions(DisplayServer* server)
{
	if (auto* headless = dynamic_cast<HeadlessServer*>(server))
		HeadlessExtensions::Get().Install(headless);
	else if (auto* qtServer = dynamic_cast<qt::QtServer*>(server))
		qt::install_qt_extensions(qtServer);
}

}
