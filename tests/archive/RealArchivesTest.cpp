// The engine against archives as other programs make them: jars of Java's tools, entries of
// every compression method, names of DOS and Windows hosts. Each fixture is built by Python's
// zipfile (or by hand, where no program writes such a record) in the test's scratch folder,
// and the engine's result is compared with what the raw unzip does.

#include <algorithm>
#include <gtest/gtest.h>

#include "archive/ZipPrograms.h"
#include "tests/archive/RealZip.h"

namespace {

using Strings = std::vector<std::string>;

void Open(Engine& engine, const std::string& archive)
{
	engine.handler->SetFilePath(archive.c_str());
	engine.Finish(engine.handler->GoOpen());
}

void Pend(Engine& engine, const Strings& names)
{
	for (const std::string& name : names) {
		BString s(name.c_str());
		engine.handler->AddItemLista(&s);
	}
}

// Every file below root with its content, folders with a trailing "/" and no content.
std::vector<std::pair<std::string, std::string>> TreeWithContents(const std::string& root)
{
	std::vector<std::pair<std::string, std::string>> tree;
	for (const std::string& name : TreeOf(root))
		tree.emplace_back(name, name.back() == '/' ? "" : ReadFile(root + "/" + name));
	return tree;
}

// As Java's jar tool writes them: the host is DOS (0), names in mixed case, and a file and a
// folder whose names differ only by case.
const char* const kJarScript = R"(
import sys, zipfile
entries = (('META-INF/MANIFEST.MF', b'Manifest-Version: 1.0\n'),
           ('GetURL.class', b'\xca\xfe\xba\xbe'),
           ('META-INF/LICENSE', b'the licence'),
           ('META-INF/license/', b''),
           ('META-INF/license/NOTICE.txt', b'notice'))
with zipfile.ZipFile(sys.argv[1], 'w') as archive:
    for name, data in entries:
        entry = zipfile.ZipInfo(name, (2020, 1, 2, 3, 4, 6))
        entry.create_system = 0
        entry.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(entry, data)
)";

}

TEST(RealArchives, AJarOfADosHostExtractsAsStoredByEveryPath)
{
	ScratchFolder work;
	std::string jar = work / "app.jar";
	RunPython(kJarScript, {jar});
	ASSERT_EQ(RunProgram({ZipPrograms::Get().unzip, "-o", "-q", jar, "-d", work / "raw"}, "/"), 0);
	auto expected = TreeWithContents(work / "raw");
	ASSERT_EQ(expected.size(), 6u);

	Engine engine;
	Open(engine, jar);
	Strings rows = engine.window->Rows();
	ASSERT_EQ(rows.size(), 5u);
	// Everything at once, overwriting.
	engine.handler->SetDirectorio(work.Folder("all").c_str());
	engine.Finish(engine.handler->GoExtractTo());
	EXPECT_EQ(TreeWithContents(work / "all"), expected);
	// Every row chosen, with the questions (none: nothing is in the way).
	engine.handler->SetDirectorio(work.Folder("chosen").c_str());
	Pend(engine, rows);
	engine.Finish(engine.handler->GoUnarchFile());
	EXPECT_EQ(TreeWithContents(work / "chosen"), expected);
	// A part: the folder whose name only differs by case from a file beside it.
	engine.handler->SetDirectorio(work.Folder("part").c_str());
	Pend(engine, {"META-INF/LICENSE", "META-INF/license/NOTICE.txt"});
	engine.Finish(engine.handler->GoUnarchFile());
	EXPECT_EQ(TreeOf(work / "part"), (Strings{"META-INF/", "META-INF/LICENSE",
		"META-INF/license/", "META-INF/license/NOTICE.txt"}));
	EXPECT_TRUE(engine.dialogs.Alerts().empty()) << engine.dialogs.Alerts()[0].text;
	for (const Arguments& command : engine.handler->CommandsRun())
		EXPECT_EQ(std::find(command.begin(), command.end(), "-L"), command.end());
}
