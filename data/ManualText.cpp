// Turns the manual page into the blocks of text the Help window shows, as a C++ header.
//
//   usage: ManualText MANUAL.1 OUTPUT.h
//
// It reads the requests the page uses and no others: .TH, .SH, .SS, .PP/.P/.LP, .TP, .br,
// the font requests (.B, .I, .BR, .RB, .IR, .RI, .BI, .IB), comments, and the escapes \-,
// \(lq, \(rq, \(em, \(en, \e, \&, \fB, \fI, \fR, \fP. Any other request is an error naming its
// line, so that the page and the window cannot drift apart unseen.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum Kind { kHeading, kSubheading, kParagraph, kTag, kIndented, kLine };
const char* const kKindNames[] = {"kHeading", "kSubheading", "kParagraph", "kTag", "kIndented",
	"kLine"};

struct Block {
	Kind kind;
	std::string text;
};

std::string gFile;
int gLine = 0;

[[noreturn]] void Fail(const std::string& why)
{
	fprintf(stderr, "%s:%d: %s\n", gFile.c_str(), gLine, why.c_str());
	exit(1);
}

std::string Unescaped(const std::string& text)
{
	std::string out;
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] != '\\') {
			out += text[i];
			continue;
		}
		if (++i >= text.size())
			Fail("a line ends in a backslash");
		char c = text[i];
		if (c == '-' || c == ' ') {
			out += c;
		} else if (c == 'e') {
			out += '\\';
		} else if (c == '&') {
		} else if (c == 'f' && i + 1 < text.size()) {
			i++;  // the font changes are the window's business, not the text's
		} else if (c == '(' && i + 2 < text.size()) {
			std::string name = text.substr(i + 1, 2);
			i += 2;
			if (name == "lq")
				out += "\u201c";
			else if (name == "rq")
				out += "\u201d";
			else if (name == "em")
				out += "\u2014";
			else if (name == "en")
				out += "\u2013";
			else
				Fail("unknown character \\(" + name);
		} else {
			Fail(std::string("unknown escape \\") + c);
		}
	}
	return out;
}

// A request's arguments, quotes grouping words.
std::vector<std::string> Arguments(const std::string& rest)
{
	std::vector<std::string> arguments;
	size_t i = 0;
	while (i < rest.size()) {
		while (i < rest.size() && rest[i] == ' ')
			i++;
		if (i >= rest.size())
			break;
		std::string argument;
		if (rest[i] == '"') {
			size_t end = rest.find('"', i + 1);
			if (end == std::string::npos)
				Fail("an unclosed quote");
			argument = rest.substr(i + 1, end - i - 1);
			i = end + 1;
		} else {
			size_t end = rest.find(' ', i);
			if (end == std::string::npos)
				end = rest.size();
			argument = rest.substr(i, end - i);
			i = end;
		}
		arguments.push_back(argument);
	}
	return arguments;
}

class Reader {
public:
	void Text(const std::string& text)
	{
		bool tag = false;
		if (fPending) {
			fBlocks.push_back({fNext, ""});
			fPending = false;
			tag = fAfterTag;
			fAfterTag = false;
		}
		if (fBlocks.empty())
			Fail("text before the first section");
		std::string& into = fBlocks.back().text;
		if (!into.empty())
			into += ' ';
		into += text;
		// A term is one line; what follows says what it is.
		if (tag) {
			fPending = true;
			fNext = kIndented;
		}
	}

	void Request(const std::string& name, const std::string& rest)
	{
		std::vector<std::string> arguments = Arguments(rest);
		std::string joined;
		if (name == "TH") {
			return;
		} else if (name == "SH" || name == "SS") {
			fBlocks.push_back({name == "SH" ? kHeading : kSubheading, Unescaped(rest)});
			Start(kParagraph);
		} else if (name == "PP" || name == "P" || name == "LP") {
			Start(kParagraph);
		} else if (name == "TP") {
			Start(kTag);
			fAfterTag = true;
		} else if (name == "br") {
			Start(kLine);
		} else if (name == "B" || name == "I") {
			for (const std::string& argument : arguments)
				joined += (joined.empty() ? "" : " ") + argument;
			Text(Unescaped(joined));
		} else if (name == "BR" || name == "RB" || name == "IR" || name == "RI" || name == "BI"
				|| name == "IB") {
			// Alternating fonts, the words joined without spaces.
			for (const std::string& argument : arguments)
				joined += argument;
			Text(Unescaped(joined));
		} else {
			Fail("the Help window does not read ." + name);
		}
	}

	const std::vector<Block>& Blocks() const { return fBlocks; }

private:
	// The next text begins a block of that kind.
	void Start(Kind kind)
	{
		fPending = true;
		fNext = kind;
		fAfterTag = false;
	}

	std::vector<Block> fBlocks;
	bool fPending = false;
	bool fAfterTag = false;
	Kind fNext = kParagraph;
};

std::string Literal(const std::string& text)
{
	std::string out = "\"";
	for (char c : text) {
		if (c == '"' || c == '\\')
			out += '\\';
		out += c;
	}
	return out + "\"";
}

}

int main(int argc, char** argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: %s MANUAL.1 OUTPUT.h\n", argv[0]);
		return 2;
	}
	gFile = argv[1];
	std::ifstream in(gFile);
	if (!in)
		Fail("cannot be read");
	Reader reader;
	for (std::string line; std::getline(in, line);) {
		gLine++;
		if (line.rfind(".\\\"", 0) == 0 || line.empty())
			continue;
		if (line[0] == '.') {
			size_t space = line.find(' ');
			reader.Request(line.substr(1, space == std::string::npos ? std::string::npos
				: space - 1), space == std::string::npos ? "" : line.substr(space + 1));
		} else {
			reader.Text(Unescaped(line));
		}
	}
	std::ostringstream out;
	out << "#pragma once\n// Made by the build from " << gFile.substr(gFile.rfind('/') + 1)
		<< ", the manual page; change the text there.\n\n"
		<< "enum ManualBlockKind { kHeading, kSubheading, kParagraph, kTag, kIndented, kLine };\n\n"
		<< "struct ManualBlock {\n\tManualBlockKind kind;\n\tconst char* text;\n};\n\n"
		<< "inline constexpr ManualBlock kManual[] = {\n";
	for (const Block& block : reader.Blocks())
		if (!block.text.empty())
			out << "\t{" << kKindNames[block.kind] << ", " << Literal(block.text) << "},\n";
	out << "};\n";
	std::ofstream(argv[2]) << out.str();
	return 0;
}
