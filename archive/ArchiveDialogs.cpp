#include "archive/ArchiveDialogs.h"

#include <atomic>

namespace {

std::atomic<ArchiveDialogs*> gDefault{nullptr};

}

ArchiveDialogs* DefaultArchiveDialogs()
{
	return gDefault.load();
}

void SetDefaultArchiveDialogs(ArchiveDialogs* dialogs)
{
	gDefault.store(dialogs);
}
