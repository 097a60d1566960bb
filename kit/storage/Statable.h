#pragma once
// What entries and nodes answer from their status record. GetStat is the one source; a
// BEntry describes the entry itself (a link is a link), a BNode the node it opened.

#include <ctime>
#include <sys/stat.h>

#include "kit/support/SupportDefs.h"

class BVolume;

class BStatable {
public:
	virtual ~BStatable() = default;

	virtual status_t GetStat(struct stat* st) const = 0;

	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;
	status_t GetSize(off_t* size) const;
	status_t GetModificationTime(time_t* mtime) const;
	status_t GetPermissions(mode_t* permissions) const;
	status_t GetOwner(uid_t* owner) const;
	status_t GetVolume(BVolume* volume) const;
};
