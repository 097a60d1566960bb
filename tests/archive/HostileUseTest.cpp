// The engine against archives, folders and programs that a hostile or unlucky user meets:
// each case is the smallest fixture that shows what once went wrong.

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/ZipCommands.h"
#include "archive/ZipPrograms.h"
#include "runner/MessageCodes.h"
#include "tests/archive/RealZip.h"

namespace {

using Strings = std::vector<std::string>;

std::string Fixture(const char* name)
{
	return std::string(VZ_SOURCE_DIR) + "/tests/archive/fixtures/" + name;
}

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

// A shell script standing in for one of the programs; the others stay the real ones.
ZipPrograms WithFake(const ScratchFolder& work, const std::string& which,
	const std::string& script)
{
	std::string path = work / ("fake-" + which);
	WriteFile(path, "#!/bin/sh\n" + script);
	chmod(path.c_str(), 0700);
	ZipPrograms programs = ZipPrograms::Get();
	(which == "unzip" ? programs.unzip : which == "zip" ? programs.zip : programs.zipnote) = path;
	return programs;
}

Strings WarningTexts(const ScriptedDialogs& dialogs)
{
	Strings texts;
	for (const auto& alert : dialogs.Alerts())
		texts.push_back(alert.text);
	return texts;
}

}

TEST(HostileUse, AnEntryThatCompressionGrewIsListedAndExtracted)
{
	ScratchFolder out;
	Engine engine;
	Open(engine, Fixture("python-zipfile-grown.zip"));
	EXPECT_EQ(engine.window->Rows(), (Strings{"d/grown.bin", "d/small.txt", "top.bin"}));
	EXPECT_TRUE(engine.dialogs.Alerts().empty());
	engine.handler->SetDirectorio(out.Path().c_str());
	Pend(engine, {"d/grown.bin", "d/small.txt"});
	engine.Finish(engine.handler->GoUnarchFile());
	EXPECT_EQ(TreeOf(out.Path()), (Strings{"d/", "d/grown.bin", "d/small.txt"}));
}

TEST(HostileUse, ARowThatCouldNotBeReadIsToldAndNeverExtractedUnseen)
{
	ScratchFolder work, out;
	// unzip as it would list an entry in a form the parser does not know.
	std::string real = ZipPrograms::Get().unzip;
	ZipPrograms programs = WithFake(work, "unzip",
		"if [ \"$1\" = -v ]; then \"" + real + "\" \"$@\" | sed 's/  99% 2026/  99% someday/'; "
		"else exec \"" + real + "\" \"$@\"; fi\n");
	Engine engine;
	engine.handler->SetPrograms(programs);
	Open(engine, Fixture("python-zipfile-grown.zip"));
	EXPECT_EQ(engine.window->Rows(), (Strings{"d/grown.bin", "top.bin"}));
	ASSERT_EQ(engine.dialogs.Alerts().size(), 1u);
	EXPECT_EQ(engine.dialogs.Alerts()[0].kind, ArchiveDialogs::kWarningAlert);
	EXPECT_EQ(engine.dialogs.Alerts()[0].text.rfind("unzip lists 3 entries in this archive, "
		"but 1 of them could not be read", 0), 0u) << engine.dialogs.Alerts()[0].text;
	// Every row of the folder is chosen: the folder's pattern would take the unseen one too.
	engine.handler->SetDirectorio(out.Path().c_str());
	Pend(engine, {"d/grown.bin"});
	engine.Finish(engine.handler->GoUnarchFile());
	EXPECT_EQ(TreeOf(out.Path()), (Strings{"d/", "d/grown.bin"}));
	// Extracting everything extracts what was shown.
	ScratchFolder all;
	engine.handler->SetDirectorio(all.Path().c_str());
	engine.Finish(engine.handler->GoExtractTo());
	EXPECT_EQ(TreeOf(all.Path()), (Strings{"d/", "d/grown.bin", "top.bin"}));
}

TEST(HostileUse, AFolderNamedAfterUnzipHoldsASoundArchive)
{
	ScratchFolder work;
	std::string archive = work / "src/unzip-files/a.zip";
	WriteFile(work / "src/a.txt", "a");
	MakeArchive(work / "plain.zip", work / "src", {"a.txt"});
	// A few junk bytes before it: unzip warns, quoting the path, and lists it (status 1).
	WriteFile(archive, "JUNK" + ReadFile(work / "plain.zip"));
	Engine engine;
	Open(engine, archive);
	EXPECT_EQ(engine.window->Rows(), Strings{"a.txt"});
	EXPECT_EQ(engine.window->Aborts(), 0);
	EXPECT_TRUE(engine.dialogs.Alerts().empty()) << WarningTexts(engine.dialogs)[0];
}
