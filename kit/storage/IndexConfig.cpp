/*
 * Turns the user's index configuration into the attribute names that one volume is indexed by.
 * fs_index_names loads the text from the path index_config_path picks, has parse_index_config
 * split it into entries of a mount point and names, and merges the entries whose mount point is
 * the root of the volume asked about. No result is kept here between calls: the text is loaded and
 * parsed anew each time.
 */
#include "kit/storage/IndexConfig.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"
#include "kit/storage/SmallFile.h"
#include "kit/storage/StorageDefs.h"
#include "kit/storage/StorageErrors.h"
#include "kit/storage/Volume.h"

namespace {

constexpr size_t kMaxConfigSize = 1 << 20;
// Room for the "user." that an attribute name gets on disk.
constexpr size_t kMaxIndexNameLength = B_ATTR_NAME_LENGTH - 6;

bool is_octal(char c)
{
	return c >= '0' && c <= '7';
}

// Undoes the \NNN escapes; a malformed escape stays as written.
std::string decode_field(std::string_view field)
{
	std::string decoded;
	for (size_t i = 0; i < field.size(); i++) {
		if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1])
			&& is_octal(field[i + 2]) && is_octal(field[i + 3])) {
			int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8
				+ (field[i + 3] - '0');
			// "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. Three octal digits reach 511, so
			// "\777" fits no byte and is copied as text.
			if (value <= 0xff) {
				decoded += char(value);
				i += 3;
				continue;
			}
		}
		decoded += field[i];
	}
	return decoded;
}

// The longest name let through is also the longest that xattr_name in Node.cpp accepts. A NUL,
// which "\000" can bring in, would end the name early as a C string.
bool is_usable_name(const std::string& name)
{
	return !name.empty() && name.size() <= kMaxIndexNameLength
		&& name.find('\0') == std::string::npos;
}

std::vector<std::string_view> fields_of(std::string_view line)
{
	std::vector<std::string_view> fields;
	size_t i = 0;
	while (i < line.size()) {
		while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
			i++;
		// A "#" starts a comment only where a field would begin; in "a#b" it belongs to the field.
		if (i == line.size() || line[i] == '#')
			break;
		size_t start = i;
		while (i < line.size() && line[i] != ' ' && line[i] != '\t')
			i++;
		fields.push_back(line.substr(start, i - start));
	}
	return fields;
}

} // namespace

std::vector<index_config_line> parse_index_config(std::string_view text)
{
	std::vector<index_config_line> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string_view::npos)
			end = text.size();
		std::string_view line = text.substr(start, end - start);
		start = end + 1;
		if (!line.empty() && line.back() == '\r')
			line.remove_suffix(1);
		std::vector<std::string_view> fields = fields_of(line);
		if (fields.empty())
			continue;
		index_config_line entry;
		// Decoding comes after splitting, so the blank in "/mnt/my\040disk" does not end the
		// field.
		entry.mountPoint = decode_field(fields[0]);
		if (entry.mountPoint.empty() || entry.mountPoint[0] != '/'
			|| entry.mountPoint.find('\0') != std::string::npos
			|| entry.mountPoint.size() >= B_PATH_NAME_LENGTH)
			continue;
		// Each name once, found again in a set: a list of many names costs no more than
		// its length.
		std::unordered_set<std::string> seen;
		for (size_t i = 1; i < fields.size(); i++) {
			std::string name = decode_field(fields[i]);
			if (is_usable_name(name) && seen.insert(name).second)
				entry.names.push_back(std::move(name));
		}
		lines.push_back(std::move(entry));
	}
	return lines;
}

std::string index_config_path()
{
	const char* configured = getenv("KIT_INDEX_CONFIG");
	if (configured != nullptr && *configured != '\0')
		return configured;
	BPath settings;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &settings) != B_OK)
		return {};
	return std::string(settings.Path()) + "/veskzip/indices";
}

status_t fs_index_names(dev_t device, std::vector<std::string>* names)
{
	if (names == nullptr)
		return B_BAD_VALUE;
	names->clear();
	std::string path = index_config_path();
	std::string text;
	// Only a regular file of the user's own, as the settings: another user's would choose
	// which attributes of the user's files are written.
	if (path.empty() || read_own_file(path.c_str(), kMaxConfigSize, &text) != B_OK)
		return B_ENTRY_NOT_FOUND;
	bool found = false;
	std::unordered_set<std::string> seen;
	for (index_config_line& line : parse_index_config(text)) {
		struct stat st;
		// Every folder of a volume shares its device number, so the device alone does not prove
		// that the line names the root.
		if (stat(line.mountPoint.c_str(), &st) != 0 || st.st_dev != device
			|| !is_volume_root(line.mountPoint.c_str()))
			continue;
		// Set even for a line without names: the result is then B_OK with an empty list.
		found = true;
		for (std::string& name : line.names) {
			if (seen.insert(name).second)
				names->push_back(std::move(name));
		}
	}
	return found ? B_OK : B_ENTRY_NOT_FOUND;
}
