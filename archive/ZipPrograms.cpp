/*
 * Turns environment variables and $PATH into absolute program paths, with an empty string standing
 * for a program not found. Resolve hands each variable's value or default name to FindProgram, zip
 * before zipnote because zipnote's default place comes from zip's path. Get keeps its first result
 * for the process.
 */
#include "archive/ZipPrograms.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsExecutableFile(const std::string& path)
{
	struct stat st;
	// Directories usually carry the execute bit too; the regular-file test keeps them out.
	return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string FromVariable(const char* variable, const char* fallback)
{
	const char* value = getenv(variable);
	// A set variable that leads to no executable gives "", without falling back to the default
	// name.
	return FindProgram(value && *value ? value : fallback);
}

}

std::string FindProgram(const std::string& name)
{
	if (name.empty())
		return "";
	if (name.find('/') != std::string::npos) {
		char resolved[PATH_MAX];
		if (!IsExecutableFile(name) || realpath(name.c_str(), resolved) == nullptr)
			return "";
		return resolved;
	}
	const char* path = getenv("PATH");
	std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
	size_t start = 0;
	while (start <= dirs.size()) {
		size_t end = dirs.find(':', start);
		if (end == std::string::npos)
			end = dirs.size();
		std::string dir = dirs.substr(start, end - start);
		// An empty or relative entry would make the result depend on the working folder.
		if (!dir.empty() && dir[0] == '/' && IsExecutableFile(dir + "/" + name))
			return dir + "/" + name;
		// For "/a:/b" start takes 0, 3 and 6; 6 is past the size 5 and ends the loop.
		start = end + 1;
	}
	return "";
}

ZipPrograms ZipPrograms::Resolve()
{
	ZipPrograms programs;
	programs.zip = FromVariable("VESKZIP_ZIP", "zip");
	programs.unzip = FromVariable("VESKZIP_UNZIP", "unzip");
	const char* zipnote = getenv("VESKZIP_ZIPNOTE");
	if (zipnote && *zipnote) {
		programs.zipnote = FindProgram(zipnote);
	} else if (!programs.zip.empty()) {
		// The + 1 keeps the slash: "/usr/bin/zip" gives "/usr/bin/zipnote".
		std::string beside = programs.zip.substr(0, programs.zip.rfind('/') + 1) + "zipnote";
		programs.zipnote = IsExecutableFile(beside) ? beside : FindProgram("zipnote");
	}
	return programs;
}

const ZipPrograms& ZipPrograms::Get()
{
	static const ZipPrograms programs = Resolve();
	return programs;
}

std::string ZipPrograms::MissingText(const char* program, const char* variable)
{
	return std::string("The program \"") + program + "\" was not found. Install it, or set "
		+ variable + " to its path.";
}
