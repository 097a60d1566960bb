#pragma once
// Adding folders walks them (ChosenFiles.h) on a thread of its own, so that the window goes
// on answering however large or deep the trees; the window gets the walk's result as
// kMsgFilesWalked and starts the add then.

#include <string>
#include <vector>

#include "app/ChosenFiles.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/kernel/OS.h"

namespace folder_walk {

// Walks what refs names, then posts kMsgFilesWalked to window with handler (the token of
// the archive handler the files go to, by which the window knows a result it no longer
// wants). Returns the walk's thread, which ends by itself and may be killed meanwhile.
thread_id Start(const BMessage& refs, const BMessenger& window, int32 handler);

// What a kMsgFilesWalked holds.
int32 HandlerOf(const BMessage& walked);
std::vector<ChosenFolder> FoldersOf(const BMessage& walked);
std::vector<NotReached> NotReachedOf(const BMessage& walked);

}
