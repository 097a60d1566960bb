// Extracting a part of a 100,000-entry archive through the engine (half of it, alternate
// entries; a tenth; nine tenths), each against raw `unzip -o -qq A -d D` of all of it, in one
// run. unzip matches every name it is given against every entry, so naming a large part
// costs far more than extracting everything. The disk is shared, so each figure is the best
// of two rounds, the raw unzip timed right before the engine in each.

#include <algorithm>
#include <cstdio>

#include "archive/ZipPrograms.h"
#include "bench/archive/BenchSupport.h"

namespace {

std::string EntryName(int i)
{
	char name[64];
	snprintf(name, sizeof name, "d%04d/entry-%07d.txt", i / 1000, i);
	return name;
}

}

int main()
{
	constexpr int kEntries = 100000;
	std::string archive = bench::ArchiveOfEntries(kEntries);
	std::string unzip = ZipPrograms::Get().unzip;
	struct Part {
		const char* title;
		bool (*chosen)(int);
	} parts[] = {
		{"half (alternate entries)", [](int i) { return i % 2 == 0; }},
		{"a tenth", [](int i) { return i % 10 == 0; }},
		{"nine tenths", [](int i) { return i % 10 != 0; }},
	};
	bench::Engine engine;
	engine.handler->SetFilePath(archive.c_str());
	engine.Finish(engine.handler->GoOpen());
	std::printf("%-26s %8s %9s %9s %6s  %s\n", "part", "entries", "raw s", "engine s", "ratio",
		"how");
	for (const Part& part : parts) {
		double rawBest = 1e9, engineBest = 1e9;
		int count = 0;
		std::string how;
		for (int round = 0; round < 2; round++) {
			std::string out = bench::MakeTempFolder();
			rawBest = std::min(rawBest, bench::TimeRaw({unzip, "-o", "-qq", archive, "-d",
				out + "/"}));
			bench::RemoveTree(out);
			out = bench::MakeTempFolder();
			engine.handler->SetDirectorio(out.c_str());
			count = 0;
			for (int i = 0; i < kEntries; i++) {
				if (!part.chosen(i))
					continue;
				BString name(EntryName(i).c_str());
				engine.handler->AddItemLista(&name);
				count++;
			}
			size_t before = engine.handler->CommandsRun().size();
			double start = bench::Now();
			engine.Finish(engine.handler->GoUnarchFile());
			engineBest = std::min(engineBest, bench::Now() - start);
			std::vector<Arguments> runs = engine.handler->CommandsRun();
			bool staged = runs.back().back().find("/.VeskZip-extracting-") != std::string::npos;
			how = std::to_string(runs.size() - before) + " run(s)" + (staged ? ", staged" : "");
			bench::RemoveTree(out);
		}
		std::printf("%-26s %8d %9.2f %9.2f %6.2f  %s\n", part.title, count, rawBest, engineBest,
			engineBest / rawBest, how.c_str());
		std::fflush(stdout);
	}
	return 0;
}
