/*
 * Holds one file system node open by descriptor and reads and writes its typed attributes, kept as
 * extended attributes under the "user." prefix. The path, ref and entry forms of SetTo end in
 * OpenNode, which records the descriptor, its flags and the status; the other operations return
 * fStatus unless it is B_OK. Attribute values pass through the codec, which puts a type header
 * before the data. A node that permissions keep from being opened for reading is held with O_PATH
 * instead, and its attributes are then reached through /proc/self/fd.
 */
#include "kit/storage/Node.h"

#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>

#include "kit/storage/AttributeCodec.h"
#include "kit/storage/Directory.h"
#include "kit/storage/Entry.h"
#include "kit/storage/PathResolve.h"
#include "kit/storage/StorageErrors.h"
#include "kit/support/TypeConstants.h"

namespace {

constexpr std::string_view kUserPrefix = "user.";
// The kernel's bound on one extended attribute value.
constexpr size_t kMaxStoredSize = 65536;

// The limit counts the five characters of the prefix, so a name may have at most
// B_ATTR_NAME_LENGTH - 6 characters.
status_t xattr_name(const char* name, std::string* xname)
{
	if (name == nullptr || *name == '\0')
		return B_BAD_VALUE;
	size_t length = strlen(name);
	if (length + kUserPrefix.size() >= B_ATTR_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	*xname = std::string(kUserPrefix) + name;
	return B_OK;
}

// A path call that follows this link reaches the open node itself, even after the node was renamed
// or unlinked.
std::string proc_path(int fd)
{
	return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

// A constructor cannot return the status, so a failed SetTo shows only in fStatus, which the later
// calls give back.
BNode::BNode(const char* path)
{
	SetTo(path);
}

BNode::BNode(const entry_ref* ref)
{
	SetTo(ref);
}

BNode::BNode(const BEntry* entry)
{
	SetTo(entry);
}

BNode::BNode(const BDirectory* dir, const char* path)
{
	SetTo(dir, path);
}

BNode::BNode(const BNode& other) : BStatable()
{
	*this = other;
}

// The place in the attribute listing is not copied: Close clears it, so the copy starts again at
// the first name.
BNode& BNode::operator=(const BNode& other)
{
	if (this == &other)
		return *this;
	Close();
	// Set after Close, which resets it. A source without a descriptor passes on just its status.
	fStatus = other.fStatus;
	if (other.fFd < 0)
		return *this;
	// A new open file description, so that the copy keeps its own offset.
	int flags = other.fFlags & ~(O_CREAT | O_TRUNC | O_EXCL);
	fFd = open(proc_path(other.fFd).c_str(), flags | O_CLOEXEC);
	// When the node cannot be opened again, a duplicate still gives the copy a descriptor, but one
	// that shares its offset with the source.
	if (fFd < 0 && !other.fPathOnly)
		fFd = fcntl(other.fFd, F_DUPFD_CLOEXEC, 0);
	if (fFd < 0) {
		fStatus = storage_status(errno);
		return *this;
	}
	// Carries over the status flags as they are now, such as O_APPEND or O_NONBLOCK, which may
	// have changed since the open. An O_PATH descriptor does not take F_SETFL.
	if (!other.fPathOnly)
		fcntl(fFd, F_SETFL, fcntl(other.fFd, F_GETFL));
	fFlags = other.fFlags;
	fPathOnly = other.fPathOnly;
	return *this;
}

BNode::~BNode()
{
	Close();
}

status_t BNode::SetTo(const char* path)
{
	Unset();
	if (path == nullptr || *path == '\0')
		return fStatus = B_BAD_VALUE;
	// O_NONBLOCK: opening a FIFO to read its attributes must not wait for a writer.
	return OpenNode(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, true);
}

status_t BNode::SetTo(const entry_ref* ref)
{
	Unset();
	std::string path;
	if (status_t status = PathOf(ref, &path); status != B_OK)
		return fStatus = status;
	return SetTo(path.c_str());
}

status_t BNode::SetTo(const BEntry* entry)
{
	Unset();
	std::string path;
	if (status_t status = PathOf(entry, &path); status != B_OK)
		return fStatus = status;
	return SetTo(path.c_str());
}

status_t BNode::SetTo(const BDirectory* dir, const char* path)
{
	Unset();
	std::string full;
	if (status_t status = PathOf(dir, path, &full); status != B_OK)
		return fStatus = status;
	return SetTo(full.c_str());
}

void BNode::Unset()
{
	Close();
}

// Leaves the object as if never set, fStatus included, so a caller with a status to report must
// store it after this call, as Fail does.
void BNode::Close()
{
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	fFlags = 0;
	fPathOnly = false;
	fStatus = B_NO_INIT;
	fAttrNames.clear();
	fNextAttr = 0;
	fAttrsListed = false;
}

status_t BNode::Fail(status_t status)
{
	Close();
	return fStatus = status;
}

status_t BNode::SetTo(int folder, const char* name)
{
	Unset();
	// The check for a negative folder also turns away AT_FDCWD, so a name is never looked up in
	// the working directory by way of it.
	if (folder < 0 || name == nullptr || *name == '\0' || strchr(name, '/') != nullptr)
		return fStatus = B_BAD_VALUE;
	int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
	fFd = openat(folder, name, flags | O_CLOEXEC);
	// O_PATH needs no read permission on the node itself, so GetStat still works on one the user
	// may not read. A link does not come this way: with O_NOFOLLOW the first open fails with
	// ELOOP.
	if (fFd < 0 && (errno == EACCES || errno == EPERM)) {
		flags = O_PATH | O_NOFOLLOW;
		fFd = openat(folder, name, flags | O_CLOEXEC);
		fPathOnly = fFd >= 0;
	}
	if (fFd < 0)
		return fStatus = errno == ELOOP ? B_LINK_LIMIT : storage_status(errno);
	fFlags = flags;
	return fStatus = B_OK;
}

// The mode 0666, less the umask, matters only when flags hold O_CREAT.
status_t BNode::OpenNode(const std::string& path, int flags, bool pathOnlyFallback)
{
	Close();
	fFd = open(path.c_str(), flags | O_CLOEXEC, 0666);
	if (fFd < 0 && (errno == EACCES || errno == EPERM) && pathOnlyFallback) {
		// Only O_DIRECTORY is kept, so the second try still refuses anything but a folder where
		// the caller asked for one, and never creates or truncates. The new flags go to fFlags,
		// from which operator= opens a copy.
		flags = O_PATH | (flags & O_DIRECTORY);
		fFd = open(path.c_str(), flags | O_CLOEXEC, 0666);
		fPathOnly = fFd >= 0;
	}
	if (fFd < 0)
		return fStatus = storage_status(errno);
	fFlags = flags;
	return fStatus = B_OK;
}

status_t BNode::PathOf(const entry_ref* ref, std::string* path)
{
	BEntry entry(ref);
	return PathOf(&entry, path);
}

// The ref and folder forms build a BEntry and end here, so whatever went wrong with it comes back
// as B_BAD_VALUE.
status_t BNode::PathOf(const BEntry* entry, std::string* path)
{
	entry_ref ref;
	if (entry == nullptr || entry->GetRef(&ref) != B_OK)
		return B_BAD_VALUE;
	*path = ref.Path();
	return B_OK;
}

status_t BNode::PathOf(const BDirectory* dir, const char* relative, std::string* path)
{
	BEntry entry(dir, relative);
	return PathOf(&entry, path);
}

status_t BNode::GetStat(struct stat* st) const
{
	if (st == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return fstat(fFd, st) == 0 ? B_OK : storage_status(errno);
}

status_t BNode::Sync()
{
	if (fStatus != B_OK)
		return fStatus;
	// fsync does not accept an O_PATH descriptor.
	if (fPathOnly)
		return B_NOT_ALLOWED;
	return fsync(fFd) == 0 ? B_OK : storage_status(errno);
}

// fgetxattr fails with EBADF on an O_PATH descriptor, hence the way through the path. With size 0
// the call returns the length of the value and copies nothing.
ssize_t BNode::GetXattr(const std::string& name, void* buffer, size_t size) const
{
	if (fPathOnly)
		return getxattr(proc_path(fFd).c_str(), name.c_str(), buffer, size);
	return fgetxattr(fFd, name.c_str(), buffer, size);
}

int BNode::SetXattr(const std::string& name, const std::string& value)
{
	if (fPathOnly)
		return setxattr(proc_path(fFd).c_str(), name.c_str(), value.data(), value.size(), 0);
	return fsetxattr(fFd, name.c_str(), value.data(), value.size(), 0);
}

// Gets the value as it is on disk, header included. A value that shrank in between is cut to what
// was read; ERANGE means it outgrew the buffer, and after four such tries the answer is B_BUSY.
status_t BNode::ReadStored(const std::string& name, std::string* stored) const
{
	// The value may change between asking its size and reading it; try again then.
	for (int attempt = 0; attempt < 4; attempt++) {
		ssize_t size = GetXattr(name, nullptr, 0);
		if (size < 0)
			return storage_status(errno);
		stored->resize(size_t(size));
		ssize_t read = GetXattr(name, stored->data(), stored->size());
		if (read >= 0) {
			stored->resize(size_t(read));
			return B_OK;
		}
		if (errno != ERANGE)
			return storage_status(errno);
	}
	return B_BUSY;
}

// The type asked for is not compared with the stored one. Offsets count from the data, after the
// header, and a read at or past the end returns 0.
ssize_t BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer,
	size_t length) const
{
	if (fStatus != B_OK)
		return fStatus;
	std::string xname;
	if (status_t status = xattr_name(name, &xname); status != B_OK)
		return status;
	if (offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	std::string stored;
	if (status_t status = ReadStored(xname, &stored); status != B_OK)
		return status;
	type_code storedType;
	size_t dataOffset;
	decode_attribute(stored, &storedType, &dataOffset);
	size_t dataSize = stored.size() - dataOffset;
	if (uint64(offset) >= dataSize)
		return 0;
	// With 10 bytes of data, offset 8 and length 5, this gives 2. The check above keeps the
	// subtraction from wrapping below zero.
	size_t count = std::min(length, dataSize - size_t(offset));
	if (count > 0)
		memcpy(buffer, stored.data() + dataOffset + size_t(offset), count);
	return ssize_t(count);
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
	size_t length)
{
	if (fStatus != B_OK)
		return fStatus;
	std::string xname;
	if (status_t status = xattr_name(name, &xname); status != B_OK)
		return status;
	if (offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	// The kernel's bound covers the whole stored value, so the header takes its share of it.
	if (uint64(offset) + length + kAttributeHeaderSize > kMaxStoredSize)
		return B_BAD_VALUE;
	std::string data;
	// An extended attribute can only be set as a whole, so a write at an offset merges with the
	// old data first. At offset 0 the old value is not read: the new bytes replace all of it, even
	// a longer one. The type given now replaces the old one in both cases.
	if (offset > 0) {
		std::string stored;
		status_t status = ReadStored(xname, &stored);
		if (status != B_OK && status != B_ENTRY_NOT_FOUND)
			return status;
		type_code oldType;
		size_t dataOffset;
		decode_attribute(stored, &oldType, &dataOffset);
		data = stored.substr(dataOffset);
		// Fills a gap with zeros: 3 old bytes, offset 5 and length 2 make 7 bytes, of which bytes
		// 3 and 4 are zero.
		if (data.size() < size_t(offset) + length)
			data.resize(size_t(offset) + length, '\0');
	}
	if (length > 0)
		data.replace(size_t(offset), length, static_cast<const char*>(buffer), length);
	if (SetXattr(xname, encode_attribute(type, data)) != 0)
		return storage_status(errno);
	return ssize_t(length);
}

status_t BNode::RemoveAttr(const char* name)
{
	if (fStatus != B_OK)
		return fStatus;
	std::string xname;
	if (status_t status = xattr_name(name, &xname); status != B_OK)
		return status;
	int result = fPathOnly ? removexattr(proc_path(fFd).c_str(), xname.c_str())
		: fremovexattr(fFd, xname.c_str());
	return result == 0 ? B_OK : storage_status(errno);
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	if (fStatus != B_OK)
		return fStatus;
	std::string xname;
	if (status_t status = xattr_name(name, &xname); status != B_OK)
		return status;
	if (info == nullptr)
		return B_BAD_VALUE;
	std::string stored;
	if (status_t status = ReadStored(xname, &stored); status != B_OK)
		return status;
	size_t dataOffset;
	decode_attribute(stored, &info->type, &dataOffset);
	// The size is that of the data without the header, which is what ReadAttr can return.
	info->size = off_t(stored.size() - dataOffset);
	return B_OK;
}

// The first call takes a list of all names and later calls step through it, so an attribute added
// meanwhile shows up only after RewindAttrs. The buffer's size is not known here: it must hold the
// longest name and its NUL.
status_t BNode::GetNextAttrName(char* buffer)
{
	if (fStatus != B_OK)
		return fStatus;
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (!fAttrsListed) {
		std::string list;
		for (int attempt = 0;; attempt++) {
			ssize_t size = fPathOnly ? listxattr(proc_path(fFd).c_str(), nullptr, 0)
				: flistxattr(fFd, nullptr, 0);
			if (size >= 0) {
				list.resize(size_t(size));
				size = fPathOnly ? listxattr(proc_path(fFd).c_str(), list.data(), list.size())
					: flistxattr(fFd, list.data(), list.size());
			}
			if (size >= 0) {
				list.resize(size_t(size));
				break;
			}
			if (errno != ERANGE || attempt == 3)
				return storage_status(errno);
		}
		// The list is a run of names, each ended by a NUL: "user.a", "security.b" yields just "a",
		// since other namespaces are left out and the prefix is taken off.
		for (size_t start = 0; start < list.size();) {
			size_t end = list.find('\0', start);
			if (end == std::string::npos)
				end = list.size();
			std::string_view xname(list.data() + start, end - start);
			if (xname.starts_with(kUserPrefix) && xname.size() > kUserPrefix.size())
				fAttrNames.emplace_back(xname.substr(kUserPrefix.size()));
			start = end + 1;
		}
		fAttrsListed = true;
	}
	if (fNextAttr >= fAttrNames.size())
		return B_ENTRY_NOT_FOUND;
	const std::string& name = fAttrNames[fNextAttr++];
	memcpy(buffer, name.c_str(), name.size() + 1);
	return B_OK;
}

status_t BNode::RewindAttrs()
{
	if (fStatus != B_OK)
		return fStatus;
	fAttrNames.clear();
	fNextAttr = 0;
	fAttrsListed = false;
	return B_OK;
}

status_t BNode::ReadAttrString(const char* name, BString* value) const
{
	if (value == nullptr)
		return B_BAD_VALUE;
	attr_info info;
	if (status_t status = GetAttrInfo(name, &info); status != B_OK)
		return status;
	std::string text(size_t(info.size), '\0');
	ssize_t read = ReadAttr(name, B_STRING_TYPE, 0, text.data(), text.size());
	if (read < 0)
		return status_t(read);
	// The attribute may have become shorter since GetAttrInfo gave its size.
	text.resize(size_t(read));
	if (!text.empty() && text.back() == '\0')
		text.pop_back();
	// The text is handed over as a C string, so it ends at the first NUL inside it. On a failure
	// above, value is left as it was.
	value->SetTo(text.c_str());
	return B_OK;
}

status_t BNode::WriteAttrString(const char* name, const BString* value)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	// The closing NUL is stored too: "abc" takes 4 bytes of data and an empty string 1.
	// ReadAttrString takes it off again.
	ssize_t written = WriteAttr(name, B_STRING_TYPE, 0, value->String(),
		size_t(value->Length()) + 1);
	return written < 0 ? status_t(written) : B_OK;
}
