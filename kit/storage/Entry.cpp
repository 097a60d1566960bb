#include "kit/storage/Entry.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "kit/storage/Directory.h"
#include "kit/storage/Path.h"
#include "kit/storage/PathResolve.h"
#include "kit/storage/StorageDefs.h"
#include "kit/storage/StorageErrors.h"

namespace {

// As the kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

// A ref that came from elsewhere (a message, a drop) must name one entry of an absolute
// directory, never a path of its own.
bool is_sane_ref(const entry_ref& ref)
{
	return ref.IsValid() && ref.directoryPath[0] == '/'
		&& ref.name.find('/') == std::string::npos && ref.name != "..";
}

} // namespace

BEntry::BEntry(const char* path, bool traverse)
{
	SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse)
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse)
{
	SetTo(dir, path, traverse);
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	Unset();
	entry_ref ref;
	if (status_t status = get_ref_for_path(path, &ref); status != B_OK)
		return fStatus = status;
	for (int links = 0; traverse; links++) {
		std::string current = ref.Path();
		struct stat st;
		if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
			break;
		if (links == kMaxLinks)
			return fStatus = B_LINK_LIMIT;
		char target[B_PATH_NAME_LENGTH];
		ssize_t length = readlink(current.c_str(), target, sizeof(target) - 1);
		if (length < 0)
			return fStatus = storage_status(errno);
		target[length] = '\0';
		std::string next = target[0] == '/' ? std::string(target)
			: join_path(ref.directoryPath, target);
		if (status_t status = get_ref_for_path(next.c_str(), &ref); status != B_OK)
			return fStatus = status;
		struct stat reached;
		if (lstat(ref.Path().c_str(), &reached) != 0)
			return fStatus = B_ENTRY_NOT_FOUND;
	}
	fRef = std::move(ref);
	return fStatus = B_OK;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	Unset();
	if (ref == nullptr || !is_sane_ref(*ref))
		return fStatus = B_BAD_VALUE;
	return SetTo(ref->Path().c_str(), traverse);
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
	Unset();
	if (path == nullptr || *path == '\0')
		return fStatus = B_BAD_VALUE;
	if (path[0] == '/')
		return SetTo(path, traverse);
	BEntry dirEntry;
	if (dir == nullptr || dir->GetEntry(&dirEntry) != B_OK)
		return fStatus = B_BAD_VALUE;
	return SetTo(join_path(dirEntry.fRef.Path(), path).c_str(), traverse);
}

void BEntry::Unset()
{
	fRef = entry_ref();
	fStatus = B_NO_INIT;
}

bool BEntry::Exists() const
{
	struct stat st;
	return GetStat(&st) == B_OK;
}

status_t BEntry::GetStat(struct stat* st) const
{
	if (st == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (lstat(fRef.Path().c_str(), st) != 0)
		return storage_status(errno);
	return B_OK;
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (fStatus == B_OK)
		*ref = fRef;
	return fStatus;
}

status_t BEntry::GetPath(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return path->SetTo(&fRef);
}

status_t BEntry::GetName(char* buffer) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	const std::string& name = fRef.name == "." ? std::string("/") : fRef.name;
	if (name.size() >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	memcpy(buffer, name.c_str(), name.size() + 1);
	return B_OK;
}

status_t BEntry::GetParent(BEntry* parent) const
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fRef.name == ".")
		return B_ENTRY_NOT_FOUND;
	return parent->SetTo(fRef.directoryPath.c_str());
}

status_t BEntry::GetParent(BDirectory* parent) const
{
	BEntry entry;
	status_t status = parent != nullptr ? GetParent(&entry) : B_BAD_VALUE;
	if (status == B_OK)
		status = parent->SetTo(&entry);
	return status;
}

status_t BEntry::Remove()
{
	struct stat st;
	if (status_t status = GetStat(&st); status != B_OK)
		return status;
	std::string path = fRef.Path();
	int result = S_ISDIR(st.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str());
	return result == 0 ? B_OK : storage_status(errno);
}

status_t BEntry::Rename(const char* path, bool clobber)
{
	if (path == nullptr || *path == '\0')
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return MoveToPath(path[0] == '/' ? std::string(path) : join_path(fRef.directoryPath, path),
		clobber);
}

status_t BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber)
{
	if (fStatus != B_OK)
		return fStatus;
	if (path != nullptr && path[0] == '/')
		return MoveToPath(path, clobber);
	BEntry dirEntry;
	if (dir == nullptr || dir->GetEntry(&dirEntry) != B_OK)
		return B_BAD_VALUE;
	const char* name = path != nullptr && *path != '\0' ? path : fRef.name.c_str();
	return MoveToPath(join_path(dirEntry.fRef.Path(), name), clobber);
}

status_t BEntry::MoveToPath(const std::string& target, bool clobber)
{
	entry_ref to;
	if (status_t status = get_ref_for_path(target.c_str(), &to); status != B_OK)
		return status;
	std::string from = fRef.Path();
	std::string destination = to.Path();
	int result;
	if (clobber) {
		result = rename(from.c_str(), destination.c_str());
	} else {
		result = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, destination.c_str(),
			RENAME_NOREPLACE);
		if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
			// Some file systems lack the atomic form; check first instead.
			struct stat st;
			if (lstat(destination.c_str(), &st) == 0)
				return B_FILE_EXISTS;
			result = rename(from.c_str(), destination.c_str());
		}
	}
	if (result != 0)
		return storage_status(errno);
	fRef = std::move(to);
	return B_OK;
}

bool BEntry::operator==(const BEntry& other) const
{
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus == other.fStatus;
	return fRef.directoryPath == other.fRef.directoryPath && fRef.name == other.fRef.name;
}
