#include "app/FolderWalk.h"

#include <memory>

#include "kit/app/Looper.h"
#include "runner/MessageCodes.h"

namespace folder_walk {

namespace {

struct Pending;

struct Walk {
	BMessage refs;
	BMessenger window;
	int32 handler;
	Pending* pending;
};

// In kMsgFilesWalked: per chosen folder its path and how many names follow; every name in
// order; per name not reached, the name and why.
const char* const kHandlerField = "handler";
const char* const kFolderField = "folder";
const char* const kCountField = "count";
const char* const kNameField = "name";
const char* const kNotReachedField = "missed";
const char* const kWhyField = "why";

// A walk counts as work under way until its result is posted, so that waiting for the
// program to be idle (tests do) waits for the add it starts.
struct Pending {
	Pending() { kit::add_pending_work(1); }
	~Pending() { kit::add_pending_work(-1); }
};

status_t run(void* data)
{
	std::unique_ptr<Walk> walk(static_cast<Walk*>(data));
	std::unique_ptr<Pending> pending(walk->pending);
	std::vector<NotReached> notReached;
	std::vector<ChosenFolder> folders = chosen_files(walk->refs, &notReached);
	BMessage walked(kMsgFilesWalked);
	walked.AddInt32(kHandlerField, walk->handler);
	for (const ChosenFolder& folder : folders) {
		walked.AddString(kFolderField, folder.folder.c_str());
		walked.AddInt32(kCountField, int32(folder.names.size()));
		for (const std::string& name : folder.names)
			walked.AddString(kNameField, name.c_str());
	}
	for (const NotReached& missed : notReached) {
		walked.AddString(kNotReachedField, missed.name.c_str());
		walked.AddString(kWhyField, missed.why.c_str());
	}
	// A window gone meanwhile drops it.
	walk->window.SendMessage(std::move(walked));
	return B_OK;
}

}

thread_id Start(const BMessage& refs, const BMessenger& window, int32 handler)
{
	auto* walk = new Walk{refs, window, handler, new Pending};
	thread_id thread = spawn_thread(run, "Walking added folders", B_NORMAL_PRIORITY, walk);
	if (thread < 0) {
		delete walk->pending;
		delete walk;
	}
	else
		resume_thread(thread);
	return thread;
}

int32 HandlerOf(const BMessage& walked)
{
	return walked.GetInt32(kHandlerField, -1);
}

std::vector<ChosenFolder> FoldersOf(const BMessage& walked)
{
	std::vector<ChosenFolder> folders;
	int32 name = 0;
	const char* folder = nullptr;
	for (int32 i = 0; walked.FindString(kFolderField, i, &folder) == B_OK; i++) {
		ChosenFolder chosen{folder, {}};
		int32 count = 0;
		walked.FindInt32(kCountField, i, &count);
		const char* each = nullptr;
		for (int32 j = 0; j < count && walked.FindString(kNameField, name, &each) == B_OK;
				j++, name++)
			chosen.names.emplace_back(each);
		folders.push_back(std::move(chosen));
	}
	return folders;
}

std::vector<NotReached> NotReachedOf(const BMessage& walked)
{
	std::vector<NotReached> notReached;
	const char* name = nullptr;
	const char* why = nullptr;
	for (int32 i = 0; walked.FindString(kNotReachedField, i, &name) == B_OK
			&& walked.FindString(kWhyField, i, &why) == B_OK; i++)
		notReached.push_back({name, why});
	return notReached;
}

}
