/*
 * Decides where an archive's entries go: SingleTopFolder tells whether they share one top folder,
 * and if not, MakeFolderFor finds or makes one named after the archive.
 */
#include "app/ExtractHere.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace extract_here {

std::string SingleTopFolder(const std::vector<std::string>& names)
{
	std::string top;
	for (const std::string& name : names) {
		// Leading slashes are skipped, so "/photos/a.jpg" counts as under photos. A name of
		// slashes only has no start and gives "".
		size_t start = name.find_first_not_of('/');
		size_t slash = start == std::string::npos ? std::string::npos : name.find('/', start);
		// A file at the top, or the archive's "./" and "../" forms that unzip drops.
		if (slash == std::string::npos)
			return "";
		std::string first = name.substr(start, slash - start);
		if (first == "." || first == "..")
			return "";
		if (top.empty())
			top = first;
		else if (first != top)
			return "";
	}
	return top;
}

std::string FolderNameFor(const std::string& archiveName)
{
	size_t dot = archiveName.rfind('.');
	// Only the last extension goes: "photos.tar.gz" becomes "photos.tar".
	if (dot == std::string::npos || dot == 0)
		return archiveName;
	return archiveName.substr(0, dot);
}

std::string MakeFolderFor(const std::string& folder, const std::string& archiveName,
	std::string* error)
{
	std::string base = FolderNameFor(archiveName);
	for (int number = 1; number < 1000; number++) {
		std::string name = number == 1 ? base : base + " (" + std::to_string(number) + ")";
		std::string path = (folder == "/" ? "" : folder) + "/" + name;
		if (mkdir(path.c_str(), 0777) == 0)
			return path;
		// Another number helps only when the name is taken; any other error would come again, so
		// it ends the search.
		if (errno != EEXIST) {
			if (error != nullptr)
				*error = "cannot make the folder " + path + ": " + strerror(errno);
			return "";
		}
		struct stat st;
		// lstat keeps a link to a folder from being used as the folder.
		if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
			return path;
	}
	if (error != nullptr)
		*error = "no free name for a folder " + base + " in " + folder;
	return "";
}

}
