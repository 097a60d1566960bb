#pragma once
// A mounted volume, known by its device number (st_dev). Its attribute indices are
// those that the index configuration lists for its mount point (see IndexConfig.h):
// Linux keeps none of its own.

#include <string>
#include <sys/types.h>
#include <vector>

#include "kit/support/SupportDefs.h"

class BVolume final {
public:
	BVolume() = default;
	explicit BVolume(dev_t device) { SetTo(device); }

	status_t SetTo(dev_t device);
	void Unset();
	status_t InitCheck() const { return fStatus; }
	dev_t Device() const { return fDevice; }

	// B_ENTRY_NOT_FOUND when the volume has no index directory.
	status_t GetIndexNames(std::vector<std::string>* names) const;

	bool operator==(const BVolume& other) const;
	bool operator!=(const BVolume& other) const { return !(*this == other); }

private:
	dev_t fDevice = 0;
	status_t fStatus = B_NO_INIT;
};

// The device of the volume that holds the entry at path (the entry itself, a link is
// not followed).
status_t dev_for_path(const char* path, dev_t* device);

// True when path names the root directory of a mounted volume: "/", or a directory
// that the kernel marks as a mount root, or, where it cannot say, one whose parent lies
// on another device. A link is never a volume root.
bool is_volume_root(const char* path);
