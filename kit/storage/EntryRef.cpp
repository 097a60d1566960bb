#include "kit/storage/EntryRef.h"

#include "kit/storage/PathResolve.h"

entry_ref::entry_ref(dev_t dev, ino_t dir, const char* leaf, const char* dirPath)
	: device(dev), directory(dir), name(leaf ? leaf : ""), directoryPath(dirPath ? dirPath : "")
{
}

status_t entry_ref::set_name(const char* leaf)
{
	name = leaf ? leaf : "";
	return B_OK;
}

std::string entry_ref::Path() const
{
	if (directoryPath.empty() || name.empty())
		return {};
	if (name == "/" || name == ".")
		return directoryPath;
	if (directoryPath == "/")
		return "/" + name;
	return directoryPath + "/" + name;
}

bool entry_ref::operator==(const entry_ref& other) const
{
	if (device != 0 || other.device != 0)
		return device == other.device && directory == other.directory && name == other.name;
	return directoryPath == other.directoryPath && name == other.name;
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string directory;
	std::string leaf;
	struct stat st;
	if (status_t status = resolve_entry_path(path, &directory, &leaf, &st); status != B_OK)
		return status;
	*ref = entry_ref(st.st_dev, st.st_ino, leaf.c_str(), directory.c_str());
	return B_OK;
}
