/*
 * Plays out how LineCutter divides a byte stream into C-string pieces, whatever the sizes of the
 * reads that bring it. A helper acts as the reader: it asks for space, copies in what fits,
 * reports the count, drains the finished pieces and, once the stream has ended, takes the
 * unfinished rest. One test compares a table of streams fed whole, split in two and byte by byte;
 * the other sends long lines through the smallest block.
 */
#include "runner/LineCutter.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

// Feeds the reads one after another, then ends the stream.
Pieces Cut(const std::vector<std::string>& reads, size_t blockSize = LineCutter::kDefaultBlock)
{
	LineCutter cutter(blockSize);
	Pieces pieces;
	for (const std::string& read : reads) {
		// An empty read makes no round here, so the empty stream reaches only Rest().
		for (size_t at = 0; at < read.size();) {
			size_t room;
			char* space = cutter.Space(&room);
			size_t count = std::min(room, read.size() - at);
			std::memcpy(space, read.data() + at, count);
			cutter.Filled(count);
			at += count;
			while (const char* piece = cutter.Next())
				pieces.push_back(piece);
		}
	}
	if (const char* rest = cutter.Rest())
		pieces.push_back(rest);
	EXPECT_EQ(cutter.Rest(), nullptr);
	return pieces;
}

const std::string kLong(5000, 'x');
const std::string kExact(LineCutter::kPieceLength, 'y');

}

TEST(LineCutter, CutsAsALineReaderOfA4096ByteBufferWhereverTheReadsSplit)
{
	// A piece takes at most 4095 bytes, its newline included: 5000 x's and a newline come out as
	// 4095, then 905 with the newline.
	struct Case {
		std::string stream;
		Pieces expected;
	} cases[] = {
		{"", {}},
		{"a\nbc\n", {"a\n", "bc\n"}},
		{"\n\n", {"\n", "\n"}},
		{"tail", {"tail"}},
		{"a\nlast", {"a\n", "last"}},
		{kLong + "\nnext\n", {std::string(4095, 'x'), std::string(905, 'x') + "\n", "next\n"}},
		{kExact + "\n", {kExact, "\n"}},
		{kExact, {kExact}},
		// A piece's text stops at a NUL, as a C string does; the line goes on after it.
		{std::string("a\0b\nc\n", 6), {"a", "c\n"}},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(Cut({c.stream}), c.expected) << c.stream.substr(0, 20);
		for (size_t split = 0; split <= c.stream.size(); split++)
			ASSERT_EQ(Cut({c.stream.substr(0, split), c.stream.substr(split)}), c.expected)
				<< c.stream.substr(0, 20) << " split at " << split;
		Pieces bytes;
		for (char byte : c.stream)
			bytes.push_back(std::string(1, byte));
		EXPECT_EQ(Cut(bytes), c.expected) << "one byte a read";
	}
}

TEST(LineCutter, KeepsWhatIsLeftWhenReadsFillItsBlock)
{
	// Long lines through the smallest block: what is left moves to the front time and again.
	std::string stream;
	Pieces expected;
	for (int i = 0; i < 5; i++) {
		stream += kLong + "\n" + std::to_string(i) + "\n";
		Pieces line = {std::string(4095, 'x'), std::string(905, 'x') + "\n",
			std::to_string(i) + "\n"};
		expected.insert(expected.end(), line.begin(), line.end());
	}
	std::vector<std::string> reads;
	// Each round is 5003 bytes, so reads of 3001 end at a different place in every line they cut.
	for (size_t at = 0; at < stream.size(); at += 3001)
		reads.push_back(stream.substr(at, 3001));
	EXPECT_EQ(Cut(reads, 1), expected);
}
