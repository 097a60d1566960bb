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

// The files of a message's "refs", grouped by the folder each was chosen in, in the order
// the folders first come. A folder is walked (its links listed, never followed); anything
// else is taken as it is.
std::vector<ChosenFolder> chosen_files(const BMessage& refs);
