/*
 * Decides an entry's type string from the cheapest evidence first: the status record settles
 * folders and links, and only a regular file has its first bytes read and then, if they show no
 * zip signature, its attribute looked up. The caller's string is written only once the status call
 * has succeeded, so a failure leaves it as it was.
 */
#include "kit/storage/TypeString.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/storage/Entry.h"
#include "kit/storage/NodeInfo.h"
#include "kit/storage/Volume.h"

namespace {

bool starts_with_zip_signature(const std::string& path)
{
	// O_NOFOLLOW and O_NONBLOCK: the entry was a regular file a moment ago; if it has
	// been swapped for a link or a FIFO since, do not follow or wait.
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
	if (fd < 0)
		return false;
	struct stat st;
	char head[4];
	// Stays -1 when the descriptor is not a regular file, so the length test below rejects it
	// before the unset head is read.
	ssize_t got = -1;
	if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
		got = pread(fd, head, sizeof(head), 0);
	close(fd);
	if (got != 4 || head[0] != 'P' || head[1] != 'K')
		return false;
	return (head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6)
		|| (head[2] == 7 && head[3] == 8);
}

bool has_zip_type_attribute(const entry_ref& ref)
{
	BNode node(&ref);
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH];
	return info.GetType(type) == B_OK && strcmp(type, B_ZIP_MIME_TYPE) == 0;
}

} // namespace

status_t get_type_string(const entry_ref& ref, BString* type)
{
	if (type == nullptr)
		return B_BAD_VALUE;
	BEntry entry(&ref);
	struct stat st;
	if (status_t status = entry.GetStat(&st); status != B_OK)
		return status;
	std::string path = ref.Path();
	if (S_ISDIR(st.st_mode))
		type->SetTo(is_volume_root(path.c_str()) ? B_VOLUME_MIME_TYPE : B_DIRECTORY_MIME_TYPE);
	else if (S_ISLNK(st.st_mode))
		type->SetTo(B_SYMLINK_MIME_TYPE);
	else if (S_ISREG(st.st_mode)
		&& (starts_with_zip_signature(path) || has_zip_type_attribute(ref)))
		type->SetTo(B_ZIP_MIME_TYPE);
	else
		type->SetTo(B_FILE_MIME_TYPE);
	return B_OK;
}
