#pragma once
// The type string of an entry, as the file panels report it: the entry itself, a link
// is not followed.
//   a volume's root              B_VOLUME_MIME_TYPE
//   another directory            B_DIRECTORY_MIME_TYPE
//   a link                       B_SYMLINK_MIME_TYPE
//   a regular file that starts with a zip signature ("PK\3\4", "PK\5\6" of an empty
//   archive, "PK\7\10" of a spanned one) or whose "mime_type" attribute says
//   application/zip              B_ZIP_MIME_TYPE
//   anything else                B_FILE_MIME_TYPE

#include "kit/storage/EntryRef.h"
#include "kit/support/String.h"

#define B_DIRECTORY_MIME_TYPE "application/x-vnd.Be-directory"
#define B_VOLUME_MIME_TYPE "application/x-vnd.Be-volume"
#define B_SYMLINK_MIME_TYPE "application/x-vnd.Be-symlink"
#define B_FILE_MIME_TYPE "application/octet-stream"
#define B_ZIP_MIME_TYPE "application/zip"

status_t get_type_string(const entry_ref& ref, BString* type);
