// Extracting a part of a 100,000-entry archive through the engine (half of it, alternate
// entries; a tenth; nine tenths; 10, 30 and 50 whole folders of its 100), each against raw
// `unzip -o -qq A -d D` of all of it, in one run. unzip matches every name it is given
// against every entry, so naming a large part entry by entry costs far more than extracting
// everything, and the engine stages such a part; a whole folder is one pattern, so naming
// whole folders costs little, and for those the engine's way is timed against naming them
// (the engine made to name them). The disk is shared, so each figure is the best of two
// rounds, the raw unzip timed right before the engine in each.

#include <algorithm>
#include <cstdio>

#include "archive/ZipPrograms.h"
#include "bench/archive/BenchSupport.h"

namespace {

constexpr int kEntries = 100000;

std::string EntryName(int i)
{
	char name[64];
	snprintf(name, sizeof name, "d%04d/entry-%07d.txt", i / 1000, i);
	return name;
}

struct Timed {
	double seconds = 0;
	std::string how;
};

// Extracts the chosen entries into a fresh folder, the way given.
Timed Extract(bench::Engine& engine, bool (*chosen)(int), ZipMiArch::ExtractionWay way)
{
	std::string out = bench::MakeTempFolder();
	engine.handler->SetDirectorio(out.c_str());
	engine.handler->SetExtractionWay(way);
	for (int i = 0; i < kEntries; i++) {
		if (!chosen(i))
			continue;
		BString name(EntryName(i).c_str());
		engine.handler->AddItemLista(&name);
	}
	size_t before = engine.handler->CommandsRun().size();
	double start = bench::Now();
	engine.Finish(engine.handler->GoUnarchFile());
	Timed timed{bench::Now() - start, ""};
	size_t runs = engine.handler->CommandsRun().size() - before;
	bool staged = engine.handler->LastExtractionWay() == ZipMiArch::kStagedWay;
	timed.how = std::to_string(runs) + " run(s)" + (staged ? ", staged" : "");
	bench::RemoveTree(out);
	engine.handler->SetExtractionWay(ZipMiArch::kAutomaticWay);
	return timed;
}

}

int main()
{
	std::string archive = bench::ArchiveOfEntries(kEntries);
	std::string unzip = ZipPrograms::Get().unzip;
	struct Part {
		const char* title;
		bool (*chosen)(int);
		bool wholeFolders;
	} parts[] = {
		{"half (alternate entries)", [](int i) { return i % 2 == 0; }, false},
		{"a tenth", [](int i) { return i % 10 == 0; }, false},
		{"nine tenths", [](int i) { return i % 10 != 0; }, false},
		{"10 whole folders", [](int i) { return i / 1000 % 10 == 0; }, true},
		{"30 whole folders", [](int i) { return i / 1000 % 10 < 3; }, true},
		{"50 whole folders", [](int i) { return i / 1000 % 2 == 0; }, true},
	};
	bench::Engine engine;
	engine.handler->SetFilePath(archive.c_str());
	engine.Finish(engine.handler->GoOpen());
	std::printf("%-26s %8s %9s %9s %6s %9s %6s  %s\n", "part", "entries", "raw s", "engine s",
		"ratio", "named s", "ratio", "how");
	for (const Part& part : parts) {
		double rawBest = 1e9, engineBest = 1e9, namedBest = 1e9;
		std::string how;
		for (int round = 0; round < 2; round++) {
			std::string out = bench::MakeTempFolder();
			rawBest = std::min(rawBest, bench::TimeRaw({unzip, "-o", "-qq", archive, "-d",
				out + "/"}));
			bench::RemoveTree(out);
			Timed timed = Extract(engine, part.chosen, ZipMiArch::kAutomaticWay);
			engineBest = std::min(engineBest, timed.seconds);
			how = timed.how;
			if (part.wholeFolders)
				namedBest = std::min(namedBest, Extract(engine, part.chosen,
					ZipMiArch::kByNamesWay).seconds);
		}
		int count = 0;
		for (int i = 0; i < kEntries; i++)
			count += part.chosen(i) ? 1 : 0;
		if (part.wholeFolders)
			std::printf("%-26s %8d %9.2f %9.2f %6.2f %9.2f %6.2f  %s\n", part.title, count,
				rawBest, engineBest, engineBest / rawBest, namedBest, engineBest / namedBest,
				how.c_str());
		else
			std::printf("%-26s %8d %9.2f %9.2f %6.2f %9s %6s  %s\n", part.title, count, rawBest,
				engineBest, engineBest / rawBest, "", "", how.c_str());
		std::fflush(stdout);
	}
	return 0;
}
