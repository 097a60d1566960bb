#include "archive/ArchiveDialogs.h"

#include <atomic>

#include "archive/KitArchiveDialogs.h"

namespace {

std::atomic<ArchiveDialogs*> gDefault{nullptr};

}

ArchiveDialogs* DefaultArchiveDialogs()
{
	static KitArchiveDialogs kit;
	ArchiveDialogs* installed = gDefault.load();
	return installed ? installed : &kit;
}

void SetDefaultArchiveDialogs(ArchiveDialogs* dialogs)
{
	gDefault.store(dialogs);
}
