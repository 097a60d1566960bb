#pragma once
// A scratch folder for the panel tests, removed with its contents.

#include <string>

class ScratchFolder {
public:
	ScratchFolder();
	~ScratchFolder();
	ScratchFolder(const ScratchFolder&) = delete;
	ScratchFolder& operator=(const ScratchFolder&) = delete;

	// The real path, as the storage kit reports folders.
	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& name) const { return fPath + "/" + name; }

	void File(const std::string& name, const std::string& content = "") const;
	void Folder(const std::string& name) const;
	void Link(const std::string& name, const std::string& target) const;

private:
	std::string fPath;
};
