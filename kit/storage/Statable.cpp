/*
 * Answers questions about a file system object from the single GetStat that a derived class
 * supplies. The kind tests go through has_kind and the plain fields through stat_field; nothing is
 * cached, so each call takes a fresh status and two calls may see different states.
 */
#include "kit/storage/Statable.h"

#include "kit/storage/Volume.h"

namespace {

// The whole type field is compared because kinds share bits: S_IFBLK contains the bit of S_IFDIR.
// A failed GetStat also answers false.
bool has_kind(const BStatable& statable, mode_t kind)
{
	struct stat st;
	return statable.GetStat(&st) == B_OK && (st.st_mode & S_IFMT) == kind;
}

template<typename T, typename Field>
status_t stat_field(const BStatable& statable, T* value, Field field)
{
	struct stat st;
	// A null target is refused before GetStat runs, and on failure *value stays untouched.
	status_t status = value != nullptr ? statable.GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		*value = field(st);
	return status;
}

} // namespace

bool BStatable::IsFile() const
{
	return has_kind(*this, S_IFREG);
}

bool BStatable::IsDirectory() const
{
	return has_kind(*this, S_IFDIR);
}

bool BStatable::IsSymLink() const
{
	return has_kind(*this, S_IFLNK);
}

status_t BStatable::GetSize(off_t* size) const
{
	return stat_field(*this, size, [](const struct stat& st) { return st.st_size; });
}

status_t BStatable::GetModificationTime(time_t* mtime) const
{
	return stat_field(*this, mtime, [](const struct stat& st) { return st.st_mtime; });
}

status_t BStatable::GetPermissions(mode_t* permissions) const
{
	// Cuts off the file type: 0100644 becomes 0644, while set-id and sticky bits stay.
	return stat_field(*this, permissions,
		[](const struct stat& st) { return mode_t(st.st_mode & 07777); });
}

status_t BStatable::GetOwner(uid_t* owner) const
{
	return stat_field(*this, owner, [](const struct stat& st) { return st.st_uid; });
}

status_t BStatable::GetVolume(BVolume* volume) const
{
	struct stat st;
	status_t status = volume != nullptr ? GetStat(&st) : B_BAD_VALUE;
	// The volume is found by the device number of the object.
	if (status == B_OK)
		status = volume->SetTo(st.st_dev);
	return status;
}
