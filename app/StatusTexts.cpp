/*
 * Turns counts, sizes, operation codes and paths into the words of the status line, keeping no
 * state between calls.
 */
#include "app/StatusTexts.h"

#include <cstdlib>

#include "kit/support/QuantityText.h"
#include "runner/MessageCodes.h"

namespace status_texts {

std::string Entries(int64 count)
{
	return kit::count_text(count) + (count == 1 ? " entry" : " entries");
}

std::string ListingSummary(int64 entries, int64 bytes, int64 packed)
{
	return Entries(entries) + ", " + kit::size_text(bytes) + " (" + kit::size_text(packed)
		+ " packed)";
}

std::string Locked(int64 encrypted, int64 aes)
{
	if (encrypted <= 0)
		return "";
	std::string text = ", " + kit::count_text(encrypted) + " encrypted";
	if (aes > 0)
		text += " (" + kit::count_text(aes) + " with AES, which unzip cannot read)";
	return text;
}

std::string Listing()
{
	return "Listing\xe2\x80\xa6";
}

std::string Failed()
{
	return "Failed: see the alert";
}

std::string Outcome(int32 operation, int32 outcome, int64 entries, const std::string& folder)
{
	// How the operation ended is settled before what it was, so a failed or stopped one reads the
	// same whatever its kind and count.
	if (outcome == kOutcomeFailed)
		return Failed();
	if (outcome == kOutcomeStopped)
		return "Stopped";
	switch (operation) {
		case kOperationExtract:
			return "Extracted " + Entries(entries) + (folder.empty() ? "" : " to " + ShortPath(folder));
		case kOperationAdd:
			return "Added " + Entries(entries);
		case kOperationDelete:
			return "Deleted " + Entries(entries);
		case kOperationUpdate:
			return "Updated " + Entries(entries);
		default:
			return "";
	}
}

std::string ShortPath(const std::string& path)
{
	const char* home = getenv("HOME");
	if (home == nullptr || home[0] != '/')
		return path;
	std::string prefix = home;
	while (prefix.size() > 1 && prefix.back() == '/')
		prefix.pop_back();
	// A home of "/" is not shortened, since every absolute path would begin with it.
	if (prefix == "/" || path.compare(0, prefix.size(), prefix) != 0)
		return path;
	if (path.size() == prefix.size())
		return "~";
	// The match must end at a slash: with the home "/home/me", "/home/me/x" becomes "~/x" but
	// "/home/me2/x" stays whole.
	if (path[prefix.size()] != '/')
		return path;
	return "~" + path.substr(prefix.size());
}

}
