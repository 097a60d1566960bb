#include "kit/app/Message.h"

#include <gtest/gtest.h>
#include <random>

namespace {

BMessage sample()
{
	BMessage message(FourCC("inls"));
	message.AddString("linea", "  inflating: a.txt\n");
	message.AddString("linea", "");
	message.AddInt32("thread_id", 12);
	message.AddInt32("thread_id", -7);
	message.AddBool("open", true);
	message.AddPointer("source", &message);
	entry_ref ref(5, 77, "a b.zip", "/home/u");
	message.AddRef("refs", &ref);
	message.AddData("raw", B_RAW_TYPE, "\0\1\2", 3);
	BMessage inner(FourCC("TMPF"));
	inner.AddString("name", "x");
	message.AddMessage("inner", &inner);
	return message;
}

}

TEST(BMessage, FieldsKeepTypesAndItemOrder)
{
	BMessage message = sample();
	const char* text;
	ASSERT_EQ(message.FindString("linea", 0, &text), B_OK);
	EXPECT_STREQ(text, "  inflating: a.txt\n");
	EXPECT_EQ(message.GetInt32("thread_id", 0), 12);
	int32 second;
	EXPECT_EQ(message.FindInt32("thread_id", 1, &second), B_OK);
	EXPECT_EQ(second, -7);
	EXPECT_EQ(message.FindInt32("thread_id", 2, &second), B_BAD_INDEX);
	EXPECT_EQ(message.FindInt32("linea", &second), B_BAD_TYPE);
	EXPECT_EQ(message.FindInt32("nothing", &second), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.AddInt32("linea", 1), B_BAD_TYPE);

	EXPECT_EQ(message.ReplaceString("linea", 1, "second"), B_OK);
	EXPECT_STREQ(message.GetString("linea"), "  inflating: a.txt\n");
	EXPECT_EQ(message.RemoveData("linea", 0), B_OK);
	EXPECT_STREQ(message.GetString("linea"), "second");
	EXPECT_EQ(message.RemoveName("open"), B_OK);
	EXPECT_FALSE(message.GetBool("open"));

	// Walking the fields by index, as settings are merged.
	const char* name;
	type_code type;
	int32 count;
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "thread_id");
	EXPECT_EQ(type, B_INT32_TYPE);
	EXPECT_EQ(count, 2);
	ASSERT_EQ(message.GetInfo(B_REF_TYPE, 0, &name, &type), B_OK);
	EXPECT_STREQ(name, "refs");
	EXPECT_NE(message.GetInfo(B_ANY_TYPE, 99, &name, &type), B_OK);
}

TEST(BMessage, FlattenRoundTripsEverything)
{
	BMessage message = sample();
	std::string flat;
	ASSERT_EQ(message.Flatten(&flat), B_OK);
	EXPECT_EQ(ssize_t(flat.size()), message.FlattenedSize());
	BMessage copy;
	ASSERT_EQ(copy.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
	EXPECT_EQ(copy.what, FourCC("inls"));
	for (int32 i = 0; i < message.CountNames(B_ANY_TYPE); i++) {
		const char *a, *b;
		type_code ta, tb;
		int32 ca, cb;
		message.GetInfo(B_ANY_TYPE, i, &a, &ta, &ca);
		ASSERT_EQ(copy.GetInfo(B_ANY_TYPE, i, &b, &tb, &cb), B_OK);
		EXPECT_STREQ(a, b);
		EXPECT_EQ(ta, tb);
		EXPECT_EQ(ca, cb);
	}
	EXPECT_STREQ(copy.GetString("linea", ""), "  inflating: a.txt\n");
	entry_ref ref;
	ASSERT_EQ(copy.FindRef("refs", &ref), B_OK);
	EXPECT_EQ(ref.Path(), "/home/u/a b.zip");
	EXPECT_EQ(ref.directory, ino_t(77));
	BMessage inner;
	ASSERT_EQ(copy.FindMessage("inner", &inner), B_OK);
	EXPECT_STREQ(inner.GetString("name"), "x");
	const void* raw;
	ssize_t size;
	ASSERT_EQ(copy.FindData("raw", B_RAW_TYPE, &raw, &size), B_OK);
	EXPECT_EQ(std::string(static_cast<const char*>(raw), size_t(size)), std::string("\0\1\2", 3));
}

TEST(BMessage, UnflattenRefusesMalformedBytes)
{
	std::string flat;
	sample().Flatten(&flat);
	BMessage message;
	// Every truncation, and every single corrupted length, is refused or yields a valid message.
	for (size_t cut = 0; cut < flat.size(); cut++)
		EXPECT_NE(message.Unflatten(flat.data(), ssize_t(cut)), B_OK) << cut;
	std::mt19937 random(1);
	for (int round = 0; round < 2000; round++) {
		std::string bad = flat;
		bad[random() % bad.size()] = char(random());
		if (message.Unflatten(bad.data(), ssize_t(bad.size())) == B_OK) {
			std::string again;
			EXPECT_EQ(message.Flatten(&again), B_OK);
		}
	}
	// A header that claims four billion fields in a few bytes.
	std::string hostile = flat.substr(0, 12) + std::string("\xff\xff\xff\xff", 4);
	EXPECT_NE(message.Unflatten(hostile.data(), ssize_t(hostile.size())), B_OK);
	EXPECT_NE(message.Unflatten("garbage", 7), B_OK);
}
