// The engine against archives as other programs make them: jars of Java's tools, entries of
// every compression method, names of DOS and Windows hosts. Each fixture is built by Python's
// zipfile (or by hand, where no program writes such a record) in the test's scratch folder,
// and the engine's result is compared with what the raw unzip does.

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

#include "archive/EncryptionProbe.h"
#include "archive/ZipPrograms.h"
#include "tests/archive/RealZip.h"

namespace {

using Strings = std::vector<std::string>;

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

// Entries given as NAME:COMPRESSION:METHOD:FLAGS: compressed by Python with COMPRESSION (0, 8,
// 12 or 14), then written as METHOD with those general purpose flags, in both headers, so
// that any method number can be listed, even one nobody compresses with.
const char* const kMethodsScript = R"(
import sys, struct, zipfile
specs = [arg.split(':') for arg in sys.argv[2:]]
with zipfile.ZipFile(sys.argv[1], 'w') as archive:
    for name, compression, method, flags in specs:
        entry = zipfile.ZipInfo(name, (2021, 3, 4, 5, 6, 8))
        entry.compress_type = int(compression)
        archive.writestr(entry, (name + ' ') * 40)
data = bytearray(open(sys.argv[1], 'rb').read())
end = data.rfind(b'PK\x05\x06')
at = struct.unpack_from('<I', data, end + 16)[0]
for name, compression, method, flags in specs:
    assert data[at:at + 4] == b'PK\x01\x02'
    length, extra, comment = struct.unpack_from('<HHH', data, at + 28)
    local = struct.unpack_from('<I', data, at + 42)[0]
    for header, offset in ((at, 8), (local, 6)):
        struct.pack_into('<HH', data, header + offset, int(flags), int(method))
    at += 46 + length + extra + comment
open(sys.argv[1], 'wb').write(data)
)";

// Entries given as HEX:HOST:UTF8:UPATH: the stored name's bytes in hexadecimal, the host
// system (0 DOS, 3 Unix, 11 NTFS), whether flag bit 11 (UTF-8) is set, and the hexadecimal
// UTF-8 name of a Unicode Path extra field, or "-" for none. zipfile writes names as ASCII or
// flagged UTF-8 only, so each name is put in place afterwards.
const char* const kNamesScript = R"(
import sys, struct, zipfile, zlib
specs = [arg.split(':') for arg in sys.argv[2:]]
with zipfile.ZipFile(sys.argv[1], 'w') as archive:
    for number, (name, host, utf8, upath) in enumerate(specs):
        stored = bytes.fromhex(name)
        entry = zipfile.ZipInfo('x' * len(stored), (2022, 5, 6, 7, 8, 10))
        entry.create_system = int(host)
        if upath != '-':
            field = struct.pack('<BI', 1, zlib.crc32(stored)) + bytes.fromhex(upath)
            entry.extra = struct.pack('<HH', 0x7075, len(field)) + field
        archive.writestr(entry, b'entry %d' % number)
data = bytearray(open(sys.argv[1], 'rb').read())
end = data.rfind(b'PK\x05\x06')
at = struct.unpack_from('<I', data, end + 16)[0]
for name, host, utf8, upath in specs:
    stored = bytes.fromhex(name)
    length, extra, comment = struct.unpack_from('<HHH', data, at + 28)
    local = struct.unpack_from('<I', data, at + 42)[0]
    for header, flags, start in ((at, 8, 46), (local, 6, 30)):
        data[header + start:header + start + length] = stored
        if utf8 == '1':
            struct.pack_into('<H', data, header + flags, 0x800)
    at += 46 + length + extra + comment
open(sys.argv[1], 'wb').write(data)
)";

std::string Hex(const std::string& bytes)
{
	static const char kDigits[] = "0123456789abcdef";
	std::string hex;
	for (unsigned char c : bytes) {
		hex += kDigits[c >> 4];
		hex += kDigits[c & 15];
	}
	return hex;
}

std::string Named(const std::string& stored, int host, bool utf8 = false,
	const std::string& unicodePath = "")
{
	return Hex(stored) + ":" + std::to_string(host) + ":" + (utf8 ? "1" : "0") + ":"
		+ (unicodePath.empty() ? "-" : Hex(unicodePath));
}

std::string Method(const char* name, int compression, int method, int flags = 0)
{
	return std::string(name) + ":" + std::to_string(compression) + ":" + std::to_string(method)
		+ ":" + std::to_string(flags);
}

// The second column of each line of raw `unzip -v -q` between its separators.
Strings RawMethods(const std::string& archive)
{
	std::string listing;
	RunProgram({ZipPrograms::Get().unzip, "-v", "-q", archive}, "/", &listing);
	Strings methods;
	std::istringstream in(listing);
	int separators = 0;
	for (std::string line; std::getline(in, line);) {
		if (line.rfind("--------", 0) == 0) {
			separators++;
			continue;
		}
		std::istringstream fields(line);
		std::string length, method;
		if (separators == 1 && fields >> length >> method)
			methods.push_back(method);
	}
	return methods;
}

// Whether raw unzip, asked for this entry alone, skips it for its method.
bool RawUnzipSkips(const std::string& archive, const std::string& name)
{
	ScratchFolder out;
	std::string output;
	RunProgram({"sh", "-c", "\"$0\" -o \"$1\" \"$2\" -d \"$3\" 2>&1", ZipPrograms::Get().unzip,
		archive, name, out.Path()}, "/", &output);
	return output.find("skipping: " + name) != std::string::npos;
}

}

TEST(RealArchives, EveryMethodFormUnzipPrintsIsListedOnceAndMarkedWhenUnzipSkipsIt)
{
	ScratchFolder work;
	std::string archive = work / "methods.zip";
	// Every form unzip 6.0 gives the method numbers: flag bits 1 and 2 pick Defl's and
	// Def64's letter; numbers without a name are "Unk:NNN" below 1000, "UnkXXXX" from it on.
	struct Case {
		int method, flags;
		const char* shown;
	};
	const Case cases[] = {{0, 0, "Stored"}, {1, 0, "Shrunk"}, {2, 0, "Reduce1"},
		{3, 0, "Reduce2"}, {4, 0, "Reduce3"}, {5, 0, "Reduce4"}, {6, 0, "Implode"},
		{7, 0, "Token"}, {8, 0, "Defl:N"}, {8, 2, "Defl:X"}, {8, 4, "Defl:F"}, {8, 6, "Defl:S"},
		{9, 0, "Def64N"}, {9, 2, "Def64X"}, {9, 4, "Def64F"}, {9, 6, "Def64S"}, {10, 0, "ImplDCL"},
		{11, 0, "Unk:011"}, {12, 0, "BZip2"}, {14, 0, "LZMA"}, {18, 0, "Terse"},
		{19, 0, "IBMLZ77"}, {97, 0, "WavPack"}, {98, 0, "PPMd"}, {99, 0, "Unk:099"},
		{999, 0, "Unk:999"}, {1000, 0, "Unk03E8"}, {65535, 0, "UnkFFFF"}};
	Strings specs, names, expected;
	for (const Case& c : cases) {
		std::string name = "m" + std::to_string(c.method) + "-f" + std::to_string(c.flags);
		// The real compression where Python has it, so that unzip's skipping is its method's.
		int compression = c.method == 8 || c.method == 12 || c.method == 14 ? c.method : 0;
		specs.push_back(Method(name.c_str(), compression, c.method, c.flags));
		names.push_back(name);
		expected.push_back(c.shown);
	}
	std::vector<std::string> args{archive};
	args.insert(args.end(), specs.begin(), specs.end());
	RunPython(kMethodsScript, args);
	ASSERT_EQ(RawMethods(archive), expected);

	Engine engine;
	Open(engine, archive);
	EXPECT_EQ(engine.window->Rows(), names);
	Strings marked = expected;
	for (size_t i = 0; i < names.size(); i++)
		if (RawUnzipSkips(archive, names[i]))
			marked[i] += "!";
	EXPECT_EQ(engine.window->Methods(), marked);
	EXPECT_TRUE(engine.dialogs.Alerts().empty()) << engine.dialogs.Alerts()[0].text;
}

TEST(RealArchives, EntriesUnzipCannotExtractAreLeftOutAndTheRestIsExtracted)
{
	ScratchFolder work;
	std::string archive = work / "mixed.zip";
	RunPython(kMethodsScript, {archive, Method("a/stored.txt", 0, 0), Method("a/bzip2.txt", 12, 12),
		Method("a/lzma.txt", 14, 14), Method("b/deflated.txt", 8, 8, 2),
		Method("b/token.bin", 0, 7), Method("c/unknown.bin", 0, 1000)});
	Engine engine;
	Open(engine, archive);
	EXPECT_EQ(engine.window->Methods(), (Strings{"Stored", "BZip2", "LZMA!", "Defl:X",
		"Token!", "Unk03E8!"}));
	const Strings extracted{"a/", "a/bzip2.txt", "a/stored.txt", "b/", "b/deflated.txt"};
	const std::string told = "These entries were not extracted: unzip cannot uncompress their "
		"method.\na/lzma.txt\nb/token.bin\nc/unknown.bin";
	// Everything, then every row by name, then a part.
	engine.handler->SetDirectorio(work.Folder("all").c_str());
	engine.Finish(engine.handler->GoExtractTo());
	EXPECT_EQ(TreeOf(work / "all"), extracted);
	EXPECT_EQ(ReadFile(work / "all/a/bzip2.txt").substr(0, 12), "a/bzip2.txt ");
	Strings log = engine.app->Log();
	EXPECT_EQ(std::count_if(log.begin(), log.end(),
		[](const std::string& e) { return e.rfind("inbr:", 0) == 0; }), 3);
	engine.handler->SetDirectorio(work.Folder("rows").c_str());
	Pend(engine, engine.window->Rows());
	engine.Finish(engine.handler->GoUnarchFile());
	EXPECT_EQ(TreeOf(work / "rows"), extracted);
	engine.handler->SetDirectorio(work.Folder("part").c_str());
	Pend(engine, {"a/bzip2.txt", "a/lzma.txt"});
	engine.Finish(engine.handler->GoUnarchFile());
	EXPECT_EQ(TreeOf(work / "part"), (Strings{"a/", "a/bzip2.txt"}));
	Strings alerts;
	for (const auto& alert : engine.dialogs.Alerts())
		alerts.push_back(alert.text);
	EXPECT_EQ(alerts, (Strings{told, told,
		"These entries were not extracted: unzip cannot uncompress their method.\na/lzma.txt"}));
	// Each extraction counts the files it extracts.
	log = engine.app->Log();
	EXPECT_EQ(std::count(log.begin(), log.end(), "nwdl:3"), 2) << log.size();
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

TEST(RealArchives, NamesUnzipShowsOtherwiseAreExtractedAndDeletedByTheirRows)
{
	ScratchFolder work;
	std::string archive = work / "names.zip";
	struct Case {
		std::string spec;
		std::string stored;  // what the row hands back
		std::string shown;   // what the list shows, UTF-8
	};
	const std::vector<Case> cases = {
		// cp437, as DOS and Windows tools write it: unzip shows and writes it in ISO 8859-1.
		{Named("filename_with_\x91o\x86.txt", 0), "filename_with_\x91o\x86.txt",
			"filename_with_\u00e6o\u00e5.txt"},
		// The Unicode Path field: unzip takes its name from there.
		{Named("upath_\x91o\x86.txt", 0, false, "upath_\u00e6o\u00e5-unicode.txt"),
			"upath_\x91o\x86.txt", "upath_\u00e6o\u00e5-unicode.txt"},
		// cp437's box corners and lines, which unzip shows as "+" and "-".
		{Named("box_\xc9\xcd\xbb.txt", 0), "box_\xc9\xcd\xbb.txt", "box_+-+.txt"},
		// Latin-1 of an old Unix zip: stored and written as it is, shown in UTF-8.
		{Named("unix_caf\xe9.txt", 3), "unix_caf\xe9.txt", "unix_caf\u00e9.txt"},
		// UTF-8 names: the same everywhere, even of a DOS host.
		{Named("utf8_\u00e9\u4e2d.txt", 3, true), "utf8_\u00e9\u4e2d.txt",
			"utf8_\u00e9\u4e2d.txt"},
		// UTF-8 of a DOS host, which unzip converts all the same: it shows and writes what it
		// makes of it, and the list shows that too.
		{Named("dos_\u00e6o.txt", 0, true), "dos_\u00e6o.txt", "dos_+\u00aao.txt"},
		{Named("plain.txt", 0), "plain.txt", "plain.txt"},
	};
	std::vector<std::string> args{archive};
	for (const Case& c : cases)
		args.push_back(c.spec);
	RunPython(kNamesScript, args);
	ASSERT_EQ(RunProgram({ZipPrograms::Get().unzip, "-o", "-q", archive, "-d", work / "raw"}, "/"), 0);
	auto raw = TreeWithContents(work / "raw");
	ASSERT_EQ(raw.size(), cases.size());

	Engine engine;
	Open(engine, archive);
	Strings stored, shown;
	for (const Case& c : cases) {
		stored.push_back(c.stored);
		shown.push_back(c.shown);
	}
	EXPECT_EQ(engine.window->Rows(), stored);
	EXPECT_EQ(engine.window->ShownRows(), shown);
	// Each row alone gives the file raw unzip writes for it.
	std::vector<std::pair<std::string, std::string>> extracted;
	for (size_t i = 0; i < cases.size(); i++) {
		std::string folder = work.Folder("one" + std::to_string(i));
		engine.handler->SetDirectorio(folder.c_str());
		Pend(engine, {cases[i].stored});
		engine.Finish(engine.handler->GoUnarchFile());
		auto tree = TreeWithContents(folder);
		EXPECT_EQ(tree.size(), 1u) << cases[i].shown;
		extracted.insert(extracted.end(), tree.begin(), tree.end());
	}
	std::sort(extracted.begin(), extracted.end());
	EXPECT_EQ(extracted, raw);
	// Each row deletes its own entry and no other.
	for (size_t i = 0; i < cases.size(); i++) {
		Pend(engine, {cases[i].stored});
		engine.Finish(engine.handler->GoDeleteFile());
		EXPECT_EQ(engine.handler->EntryNames().CountItems(), int32(cases.size() - i - 1))
			<< cases[i].shown;
	}
	EXPECT_TRUE(engine.dialogs.Alerts().empty()) << engine.dialogs.Alerts()[0].text;

	// Alone among plain names, a name unzip shows in ASCII: its row goes by what unzip shows
	// (no row waits for it), and zip still gets the stored bytes.
	std::string boxes = work / "boxes.zip";
	RunPython(kNamesScript, {boxes, Named("box_\xc9\xcd\xbb.txt", 0), Named("plain.txt", 0)});
	Open(engine, boxes);
	EXPECT_EQ(engine.window->Rows().back(), "plain.txt");
	Pend(engine, {"box_+-+.txt"});
	engine.Finish(engine.handler->GoDeleteFile());
	EXPECT_EQ(EntriesOf(boxes), Strings{"plain.txt"});
	EXPECT_TRUE(engine.dialogs.Alerts().empty()) << engine.dialogs.Alerts()[0].text;
}

TEST(RealArchives, TheCentralDirectoryTellsWhetherTheNamesPassIsNeeded)
{
	ScratchFolder work;
	struct Case {
		std::vector<std::string> specs;
		bool otherNames;
	};
	const Case cases[] = {
		{{Named("a.txt", 0), Named("d/b.txt", 3)}, false},
		{{Named("a.txt", 0), Named("box_\xc9.txt", 0)}, true},
		{{Named("utf8_\u00e9.txt", 3, true)}, true},
		// A plain stored name whose Unicode Path field names it otherwise.
		{{Named("plain.txt", 0, false, "\u00e9t\u00e9.txt")}, true},
	};
	int number = 0;
	for (const Case& c : cases) {
		std::string archive = work / ("probe" + std::to_string(number++) + ".zip");
		std::vector<std::string> args{archive};
		args.insert(args.end(), c.specs.begin(), c.specs.end());
		RunPython(kNamesScript, args);
		EXPECT_EQ(ProbeCentralDirectory(archive).otherNames, c.otherNames) << c.specs[0];
	}
	// What cannot be followed may hold anything.
	WriteFile(work / "text.zip", "not a zip at all\n");
	EXPECT_TRUE(ProbeCentralDirectory(work / "text.zip").otherNames);
}
