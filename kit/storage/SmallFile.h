#pragma once
// Whole small files, such as settings, read and written so that nobody else's file is taken
// for one's own and no crash or full disk leaves half a file behind.

#include <string>
#include <sys/types.h>

#include "kit/support/SupportDefs.h"

// Reads the whole file into data. B_NOT_ALLOWED unless path names a regular file (not a
// link, a FIFO or a device) owned by the user; B_BAD_DATA when it holds more than maxSize
// bytes. Never blocks on what it opens.
status_t read_own_file(const char* path, size_t maxSize, std::string* data);

// Replaces the file's content as one step: the bytes go to a new file beside it (mode, the
// umask aside), are flushed to the disk and renamed over path. On any failure (B_DEVICE_FULL
// when the disk is full) the new file is removed and whatever path held stays as it was.
// A link at path is replaced by the file, never followed.
status_t replace_file(const char* path, const void* data, size_t size, mode_t mode = 0600);
