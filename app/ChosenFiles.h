#pragma once
// What a user chose to add (in the add panel, by a drop, on the command line), as the engine
// takes it: every chosen file or folder, and everything the walk finds under a folder, named
// relative to the folder it was chosen in, so that photos/a.jpg chosen in /home/ann is
// stored as photos/a.jpg. Files chosen in different folders at once are each relative to
// their own.

#include <string>
#include <vector>

class BMessage;

struct ChosenFolder {
	std::string folder;               // where the files were chosen, as a path
	std::vector<std::string> names;   // relative to it, in the walk's order
};

// Something chosen, or found below a chosen folder, that cannot be added.
struct NotReached {
	std::string name;  // relative to the folder it was chosen in
	std::string why;   // "its contents cannot be read" ...
};

// zip takes a name of at most 4095 bytes, a folder's with its "/", and cuts or leaves out
// a longer one.
constexpr size_t kMaxAddedName = 4094;

// The files of a message's "refs", grouped by the folder each was chosen in, in the order
// the folders first come. A folder is walked (its links listed, never followed); anything
// else is taken as it is. What cannot be reached or added goes to notReached, when given.
// A thread killed meanwhile unwinds out of it, leaving nothing behind.
std::vector<ChosenFolder> chosen_files(const BMessage& refs,
	std::vector<NotReached>* notReached = nullptr);

// The alert's text for what was not reached: the first few names, each with its reason.
std::string not_reached_text(const std::vector<NotReached>& notReached);
