// Extracting 10,000 chosen entries of a 100,000-entry archive: the engine's runs against
// the one command line that names them all.

#include <cstdio>

#include "archive/SafeNames.h"
#include "archive/ZipPrograms.h"
#include "bench/archive/BenchSupport.h"

int main()
{
	std::string archive = bench::ArchiveOfEntries(100000);
	std::string unzip = ZipPrograms::Get().unzip;
	std::vector<std::string> chosen;
	for (int i = 0; i < 100000; i += 10) {
		char name[64];
		snprintf(name, sizeof name, "d%04d/entry-%07d.txt", i / 1000, i);
		chosen.push_back(name);
	}
	bench::Engine engine;
	engine.handler->SetFilePath(archive.c_str());
	engine.Finish(engine.handler->GoOpen());
	std::string out = bench::MakeTempFolder();
	engine.handler->SetDirectorio(out.c_str());
	for (const std::string& name : chosen) {
		BString s(name.c_str());
		engine.handler->AddItemLista(&s);
	}
	size_t before = engine.handler->CommandsRun().size();
	double start = bench::Now();
	engine.Finish(engine.handler->GoUnarchFile());
	double took = bench::Now() - start;
	size_t runs = engine.handler->CommandsRun().size() - before;
	bench::RemoveTree(out);

	out = bench::MakeTempFolder();
	std::vector<std::string> oneLine{unzip, "-o", archive};
	for (const std::string& name : chosen)
		oneLine.push_back(name);
	oneLine.push_back("-d");
	oneLine.push_back(out + "/");
	double raw = bench::TimeRaw(oneLine);
	bench::RemoveTree(out);
	std::printf("10,000 of 100,000 entries: engine %.2f s in %zu runs, one command line %.2f s\n",
		took, runs, raw);
	return 0;
}
