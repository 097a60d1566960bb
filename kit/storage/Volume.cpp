/*
 * Keeps a volume as a device number with a status, and finds out which device a path lies on and
 * whether it is a volume's root. Setting a device checks nothing: a good status says only that a
 * number was given.
 */
#include "kit/storage/Volume.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "kit/storage/IndexConfig.h"
#include "kit/storage/PathResolve.h"
#include "kit/storage/StorageErrors.h"

status_t BVolume::SetTo(dev_t device)
{
	fDevice = device;
	return fStatus = B_OK;
}

void BVolume::Unset()
{
	fDevice = 0;
	fStatus = B_NO_INIT;
}

status_t BVolume::GetIndexNames(std::vector<std::string>* names) const
{
	if (fStatus != B_OK)
		return fStatus;
	return fs_index_names(fDevice, names);
}

// Two unset volumes are equal; the device numbers count only when both are set.
bool BVolume::operator==(const BVolume& other) const
{
	return fStatus == other.fStatus && (fStatus != B_OK || fDevice == other.fDevice);
}

status_t dev_for_path(const char* path, dev_t* device)
{
	if (path == nullptr || device == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	if (lstat(path, &st) != 0)
		return storage_status(errno);
	*device = st.st_dev;
	return B_OK;
}

bool is_volume_root(const char* path)
{
	std::string directory;
	std::string leaf;
	if (resolve_entry_path(path, &directory, &leaf) != B_OK)
		return false;
	if (leaf == ".")
		return true;
	std::string full = join_path(directory, leaf);
	struct statx stx;
	if (statx(AT_FDCWD, full.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &stx) != 0)
		return false;
	if (!S_ISDIR(stx.stx_mode))
		return false;
	// The mask says whether the kernel reports this attribute at all; without it a clear bit would
	// prove nothing.
	if (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
		return stx.stx_attributes & STATX_ATTR_MOUNT_ROOT;
	struct stat self;
	struct stat parent;
	if (stat(full.c_str(), &self) != 0 || stat(directory.c_str(), &parent) != 0)
		return false;
	return self.st_dev != parent.st_dev;
}
