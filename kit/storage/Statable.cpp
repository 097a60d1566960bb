#include "kit/storage/Statable.h"

#include "kit/storage/Volume.h"

namespace {

bool has_kind(const BStatable& statable, mode_t kind)
{
	struct stat st;
	return statable.GetStat(&st) == B_OK && (st.st_mode & S_IFMT) == kind;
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
	struct stat st;
	status_t status = size != nullptr ? GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		*size = st.st_size;
	return status;
}

status_t BStatable::GetModificationTime(time_t* mtime) const
{
	struct stat st;
	status_t status = mtime != nullptr ? GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		*mtime = st.st_mtime;
	return status;
}

status_t BStatable::GetPermissions(mode_t* permissions) const
{
	struct stat st;
	status_t status = permissions != nullptr ? GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		*permissions = st.st_mode & 07777;
	return status;
}

status_t BStatable::GetOwner(uid_t* owner) const
{
	struct stat st;
	status_t status = owner != nullptr ? GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		*owner = st.st_uid;
	return status;
}

status_t BStatable::GetVolume(BVolume* volume) const
{
	struct stat st;
	status_t status = volume != nullptr ? GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		status = volume->SetTo(st.st_dev);
	return status;
}
