// The walk of an added folder (Indexer) against `zip -r -q` of the same tree in the same run:
// a chain of folders 2,100 deep, and 2,000 files in 20 folders on a volume whose index
// configuration lists 40,000 names, each file with one of them set. Best of three rounds.

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/xattr.h>
#include <unistd.h>

#include "app/Indexer.h"
#include "bench/archive/BenchSupport.h"
#include "kit/storage/Path.h"
#include "kit/storage/Volume.h"
#include "kit/support/List.h"
#include "kit/support/String.h"

namespace {

// The walk's seconds and how many paths it listed.
double TimeWalk(const std::string& folder, int32* paths)
{
	entry_ref ref;
	get_ref_for_path(folder.c_str(), &ref);
	BList list;
	double start = bench::Now();
	{
		Indexer walk(ref, &list);
	}
	double took = bench::Now() - start;
	*paths = list.CountItems();
	for (int32 i = 0; i < list.CountItems(); i++)
		delete static_cast<BString*>(list.ItemAt(i));
	return took;
}

double TimeZip(const std::string& work, const std::string& top)
{
	std::string archive = work + "/walk.zip";
	unlink(archive.c_str());
	double took = bench::TimeRaw({"sh", "-c", "cd \"$0\" && zip -q -r \"$1\" \"$2\" 2>/dev/null",
		work, archive, top});
	unlink(archive.c_str());
	return took;
}

void MakeChain(const std::string& folder, int depth)
{
	int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
	for (int i = 0; i < depth && fd >= 0; i++) {
		mkdirat(fd, "d", 0755);
		int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
		close(fd);
		fd = next;
	}
	if (fd >= 0) {
		close(openat(fd, "leaf", O_WRONLY | O_CREAT, 0644));
		close(fd);
	}
}

// The mount point of the volume that holds path.
std::string MountRoot(std::string path)
{
	while (!is_volume_root(path.c_str()) && path.size() > 1)
		path = path.substr(0, path.rfind('/') > 0 ? path.rfind('/') : 1);
	return path;
}

void Report(const char* what, int32 paths, double walk, double zip)
{
	std::printf("%-44s %7d paths  walk %.3f s  zip -r %.3f s  (%.2f)\n", what, int(paths), walk,
		zip, zip > 0 ? walk / zip : 0);
}

}

int main()
{
	std::string work = bench::MakeTempFolder();
	// The chain.
	std::string chain = work + "/chain";
	mkdir(chain.c_str(), 0755);
	MakeChain(chain, 2100);
	double bestWalk = 1e9, bestZip = 1e9;
	int32 paths = 0;
	for (int round = 0; round < 3; round++) {
		bestWalk = std::min(bestWalk, TimeWalk(chain, &paths));
		bestZip = std::min(bestZip, TimeZip(work, "chain"));
	}
	Report("a chain of folders 2,100 deep", paths, bestWalk, bestZip);

	// The indexed tree.
	std::string tree = work + "/tree";
	mkdir(tree.c_str(), 0755);
	std::string indices = work + "/indices";
	{
		std::ofstream config(indices);
		config << MountRoot(work);
		for (int i = 0; i < 40000; i++)
			config << " index-" << i;
		config << "\n";
	}
	setenv("KIT_INDEX_CONFIG", indices.c_str(), 1);
	bool attributes = true;
	for (int folder = 0; folder < 20; folder++) {
		std::string sub = tree + "/f" + std::to_string(folder);
		mkdir(sub.c_str(), 0755);
		for (int file = 0; file < 100; file++) {
			std::string path = sub + "/file-" + std::to_string(file);
			std::ofstream(path) << file;
			std::string name = "user.index-" + std::to_string(folder * 100 + file);
			attributes = setxattr(path.c_str(), name.c_str(), "v", 1, 0) == 0 && attributes;
		}
	}
	bestWalk = 1e9;
	bestZip = 1e9;
	for (int round = 0; round < 3; round++) {
		bestWalk = std::min(bestWalk, TimeWalk(tree, &paths));
		bestZip = std::min(bestZip, TimeZip(work, "tree"));
	}
	Report(attributes ? "2,000 files, 40,000 index names"
		: "2,000 files, 40,000 index names (no xattrs here)", paths, bestWalk, bestZip);
	// A deep chain is removed level by level: by paths it would cost the square of its depth.
	bench::RemoveTree(tree);
	int fd = open(chain.c_str(), O_RDONLY | O_DIRECTORY);
	int depth = 0;
	for (int next; fd >= 0 && (next = openat(fd, "d", O_RDONLY | O_DIRECTORY)) >= 0; depth++) {
		close(fd);
		fd = next;
	}
	unlinkat(fd, "leaf", 0);
	for (; depth > 0; depth--) {
		int up = openat(fd, "..", O_RDONLY | O_DIRECTORY);
		close(fd);
		fd = up;
		unlinkat(fd, "d", AT_REMOVEDIR);
	}
	close(fd);
	bench::RemoveTree(work);
	return 0;
}
