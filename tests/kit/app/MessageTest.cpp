/*
 * Exercises BMessage as an ordered store of named, typed fields that hold one or more items. The
 * first three tests share the message built by sample(), for lookups, flattening and refusal of
 * damaged bytes. The long random test carries out each change on a message and on a plain vector
 * of ModelField, and expect_matches() compares the two after each step. The remaining tests cover
 * arguments that point into the message itself, repeated names in flat data, TakeFields() and
 * AddStrings(). The random generators have fixed seeds, so a failing run can be repeated.
 */
#include "kit/app/Message.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// The order of the adds matters: a test looks up thread_id as field 1 by index. Two fields get a
// second item, one of them an empty string, so that item order and empty values are covered too.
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
	// The size is given explicitly because the first byte is a NUL, at which a C string would end
	// with length 0.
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
	// With items at 0 and 1, index 2 is one past the end. This and the next two lookups tell apart
	// three failures: a missing item, a field of another type, and an unknown name.
	EXPECT_EQ(message.FindInt32("thread_id", 2, &second), B_BAD_INDEX);
	EXPECT_EQ(message.FindInt32("linea", &second), B_BAD_TYPE);
	EXPECT_EQ(message.FindInt32("nothing", &second), B_NAME_NOT_FOUND);
	// A field's type is settled by its first item, so an int32 cannot join the strings.
	EXPECT_EQ(message.AddInt32("linea", 1), B_BAD_TYPE);

	EXPECT_EQ(message.ReplaceString("linea", 1, "second"), B_OK);
	EXPECT_STREQ(message.GetString("linea"), "  inflating: a.txt\n");
	// Removing item 0 moves the later item down, so the replaced text, until now item 1, becomes
	// the one GetString() finds first.
	EXPECT_EQ(message.RemoveData("linea", 0), B_OK);
	EXPECT_STREQ(message.GetString("linea"), "second");
	EXPECT_EQ(message.RemoveName("open"), B_OK);
	// The sample stored true, so false can only be the fallback for a field that is gone.
	EXPECT_FALSE(message.GetBool("open"));

	// Walking the fields by index, as settings are merged.
	const char* name;
	type_code type;
	int32 count;
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "thread_id");
	EXPECT_EQ(type, B_INT32_TYPE);
	EXPECT_EQ(count, 2);
	// Given a type, the index counts only fields of that type: refs is number 0 here, though it
	// stands fourth among all fields.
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
	// Comparing by index rather than by name also proves that the field order survives the trip.
	// The values are checked below, by samples.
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
	// Both strings are built with a length, so the leading NUL is compared instead of ending the
	// text.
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
		// The new byte may equal the old one or fall inside a text, so acceptance is no error in
		// itself. What is required is that an accepted message can be flattened again.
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

namespace {

// What a message should hold, kept the plain way: fields in the order added.
struct ModelField {
	std::string name;
	type_code type;
	std::vector<std::string> items;  // strings as they are, numbers as their bytes
};

// The ASSERT macros return only from this function, so a caller that should stop as well has to
// ask HasFatalFailure(). The field order must match too, since message and model are walked by the
// same index.
void expect_matches(const BMessage& message, const std::vector<ModelField>& model)
{
	ASSERT_EQ(message.CountNames(B_ANY_TYPE), int32(model.size()));
	for (size_t f = 0; f < model.size(); f++) {
		const ModelField& field = model[f];
		const char* name;
		type_code type;
		int32 count;
		ASSERT_EQ(message.GetInfo(B_ANY_TYPE, int32(f), &name, &type, &count), B_OK);
		ASSERT_EQ(name, field.name);
		ASSERT_EQ(type, field.type);
		ASSERT_EQ(count, int32(field.items.size()));
		for (size_t i = 0; i < field.items.size(); i++) {
			const void* data;
			ssize_t size;
			ASSERT_EQ(message.FindData(name, type, int32(i), &data, &size), B_OK);
			if (type == B_STRING_TYPE) {
				ASSERT_STREQ(static_cast<const char*>(data), field.items[i].c_str());
				// A string item's size counts its ending NUL: "abc" is reported as 4 bytes.
				ASSERT_EQ(size, ssize_t(field.items[i].size() + 1));
			} else {
				ASSERT_EQ(std::string(static_cast<const char*>(data), size_t(size)), field.items[i]);
				// Values other than strings may be read in place.
				ASSERT_EQ(uintptr_t(data) % 8, 0u) << name;
			}
		}
	}
}

}

TEST(BMessage, FieldsStayRightThroughAddsReplacesRemovesAndCopies)
{
	// Some share their first bytes, some are told apart only past them.
	static const char* const kNames[] = {"a", "b", "c", "d", "e", "refs", "linea", "be:width",
		"a long field name that is more than a cache line long, as some settings have it",
		"0", "8", "li", "lx", "locked", "shown"};
	std::mt19937 random(13);
	auto pick = [&](size_t n) { return size_t(random() % n); };
	BMessage message(FourCC("modl"));
	std::vector<ModelField> model;
	// The result points into the model's vector and is valid only until fields are added or
	// erased.
	auto find = [&](const std::string& name) {
		for (ModelField& field : model) {
			if (field.name == name)
				return &field;
		}
		// The lambda's return type is deduced, so both returns must have the same type; a bare
		// nullptr would not compile.
		return static_cast<ModelField*>(nullptr);
	};
	for (int step = 0; step < 4000; step++) {
		std::string name = kNames[pick(std::size(kNames))];
		ModelField* field = find(name);
		// An existing field keeps its type, since an add of another type would be refused. A new
		// one becomes a string two times in three.
		bool isString = field ? field->type == B_STRING_TYPE : pick(3) != 0;
		// A third of the texts have up to 299 characters, the others up to 11; both ranges include
		// the empty text.
		std::string text(pick(3) == 0 ? pick(300) : pick(12), char('a' + pick(26)));
		// The step stays below 4000 and so fits in the low 20 bits, which makes each step's number
		// unique. An item that ends up in the wrong place therefore shows.
		int64 number = int64(random()) << 20 | int64(step);
		std::string bytes(reinterpret_cast<const char*>(&number), sizeof(number));
		// Three of the six cases add, so fields tend to gather items while the others replace,
		// remove or copy.
		switch (pick(6)) {
			case 0: case 1: case 2: {
				status_t status = isString ? message.AddString(name.c_str(), text.c_str())
					: message.AddInt64(name.c_str(), number);
				ASSERT_EQ(status, B_OK);
				if (field == nullptr) {
					model.push_back({name, isString ? B_STRING_TYPE : B_INT64_TYPE, {}});
					// push_back may have moved the vector's elements, so the pointer is taken
					// afresh before the item is added.
					field = &model.back();
				}
				field->items.push_back(isString ? text : bytes);
				break;
			}
			case 3:
				if (field != nullptr) {
					size_t index = pick(field->items.size());
					status_t status = isString
						? message.ReplaceString(name.c_str(), int32(index), text.c_str())
						: message.ReplaceData(name.c_str(), B_INT64_TYPE, int32(index), &number,
							sizeof(number));
					ASSERT_EQ(status, B_OK);
					field->items[index] = isString ? text : bytes;
				}
				break;
			case 4:
				if (field != nullptr) {
					size_t index = pick(field->items.size());
					ASSERT_EQ(message.RemoveData(name.c_str(), int32(index)), B_OK);
					field->items.erase(field->items.begin() + long(index));
					// A field disappears with its last item. If the name is added again later, it
					// goes to the end of the order, in the message as in the model.
					if (field->items.empty())
						model.erase(model.begin() + (field - model.data()));
				} else {
					EXPECT_EQ(message.RemoveData(name.c_str()), B_NAME_NOT_FOUND);
				}
				break;
			// One time in eight an existing field is removed whole. Otherwise the message is
			// replaced by its own copy, through copy construction and move assignment or through
			// flat bytes and copy assignment. The model stays as it is, because neither may change
			// the contents.
			case 5:
				if (pick(8) == 0 && field != nullptr) {
					ASSERT_EQ(message.RemoveName(name.c_str()), B_OK);
					model.erase(model.begin() + (field - model.data()));
				} else if (pick(2) == 0) {
					BMessage copy(message);
					message = std::move(copy);
				} else {
					std::string flat;
					ASSERT_EQ(message.Flatten(&flat), B_OK);
					ASSERT_EQ(ssize_t(flat.size()), message.FlattenedSize());
					BMessage again;
					ASSERT_EQ(again.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
					message = again;
				}
				break;
		}
		expect_matches(message, model);
		// Stops at the first mismatch; later steps would only report its consequences.
		if (HasFatalFailure())
			return;
	}
	EXPECT_EQ(message.what, FourCC("modl"));
}

TEST(BMessage, AddsWhatItAlreadyHolds)
{
	// Growing may move the message's own bytes while they are being added.
	BMessage message;
	message.AddString("name", "first");
	// Each round adds the newest item again through a pointer into the message. One item and 200
	// adds give 201, so the last has index 200.
	for (int i = 0; i < 200; i++) {
		const char* last;
		ASSERT_EQ(message.FindString("name", i, &last), B_OK);
		ASSERT_EQ(message.AddString("name", last), B_OK);
	}
	EXPECT_STREQ(message.GetString("name"), "first");
	const char* last = nullptr;
	EXPECT_EQ(message.FindString("name", 200, &last), B_OK);
	EXPECT_STREQ(last, "first");
	// A value used as a field's name, and an item replaced by part of itself.
	message.AddString("key", "a field named by a value");
	ASSERT_EQ(message.AddInt32(message.GetString("key"), 7), B_OK);
	EXPECT_EQ(message.GetInt32("a field named by a value", 0), 7);
	// Skipping two characters drops the leading "a ", so the new value is the tail of the very
	// item it overwrites.
	ASSERT_EQ(message.ReplaceString("key", message.GetString("key") + 2), B_OK);
	EXPECT_STREQ(message.GetString("key"), "field named by a value");
}

TEST(BMessage, UnflattenRefusesARepeatedNameAmongMany)
{
	BMessage message;
	for (int i = 0; i < 1000; i++)
		message.AddInt32(("field " + std::to_string(i)).c_str(), i);
	std::string flat;
	ASSERT_EQ(message.Flatten(&flat), B_OK);
	BMessage copy;
	ASSERT_EQ(copy.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
	EXPECT_EQ(copy.GetInt32("field 999", -1), 999);
	// The last field renamed to seven bytes: a new name is fine, the first field's is not.
	auto renamed = [&](const char* name) {
		std::string bytes = flat;
		size_t last = bytes.rfind("field 999");
		// The byte two before the name is set to 7 to agree with the new name. The replacement
		// puts seven bytes in place of nine, so the data ends up two bytes shorter and must be
		// passed with its new size.
		bytes[last - 2] = 7;
		bytes.replace(last, 9, name, 7);
		return bytes;
	};
	std::string fresh = renamed("field x"), repeated = renamed("field 0");
	EXPECT_EQ(copy.Unflatten(fresh.data(), ssize_t(fresh.size())), B_OK);
	// Only the name was changed, so the value 999 is now found under it.
	EXPECT_EQ(copy.GetInt32("field x", -1), 999);
	EXPECT_EQ(copy.Unflatten(repeated.data(), ssize_t(repeated.size())), B_BAD_DATA);
}

TEST(BMessage, TakingFieldsLeavesTheGiverEmptyAndFitToFillAgain)
{
	BMessage giver(FourCC("row "));
	giver.AddString("0", "12");
	giver.AddInt32("n", 3);
	// One taker has a block to give back (a spare a queue handed back), one has none.
	BMessage spare(FourCC("old "));
	spare.AddString("old", std::string(300, 'x').c_str());
	spare.Recycle();
	BMessage fresh;
	// The giver is refilled at the end of each pass, so the second taker gets the same fields. It
	// also expects the same what, which the giver must therefore keep after being emptied.
	for (BMessage* taker : {&spare, &fresh}) {
		taker->TakeFields(giver);
		EXPECT_EQ(taker->what, FourCC("row "));
		EXPECT_STREQ(taker->GetString("0", ""), "12");
		EXPECT_EQ(taker->GetInt32("n", 0), 3);
		EXPECT_FALSE(taker->HasData("old", B_STRING_TYPE));
		EXPECT_TRUE(giver.IsEmpty());
		ASSERT_EQ(giver.AddString("0", "12"), B_OK);
		ASSERT_EQ(giver.AddInt32("n", 3), B_OK);
		EXPECT_EQ(giver.CountFields(), 2);
	}
}

TEST(BMessage, AddStringsAddsAsAddStringWouldOneByOne)
{
	BMessage message;
	// Field "1" exists before the bulk add, so "again" must become its second item while the other
	// three names start new fields.
	message.AddString("1", "first");
	const char* names[] = {"0", "1", "2", "3"};
	// The third view spans 8 bytes with a NUL after "cut"; only the part before the NUL is kept.
	std::string_view texts[] = {"zero", "again", std::string_view("cut\0here", 8), ""};
	ASSERT_EQ(message.AddStrings(names, texts, 4), B_OK);
	EXPECT_STREQ(message.GetString("0", ""), "zero");
	const char* second = nullptr;
	ASSERT_EQ(message.FindString("1", 1, &second), B_OK);
	EXPECT_STREQ(second, "again");
	EXPECT_STREQ(message.GetString("2", "-"), "cut");
	EXPECT_STREQ(message.GetString("3", "-"), "");
	EXPECT_EQ(message.CountFields(), 4);
	// A text of the message's own bytes, which growing may move.
	const char* again[] = {"4"};
	for (int i = 0; i < 50; i++) {
		std::string_view own[] = {message.GetString("0", "")};
		ASSERT_EQ(message.AddStrings(again, own, 1), B_OK);
	}
	const char* last = nullptr;
	ASSERT_EQ(message.FindString("4", 49, &last), B_OK);
	EXPECT_STREQ(last, "zero");
	const char* none[] = {nullptr};
	EXPECT_EQ(message.AddStrings(none, texts, 1), B_BAD_VALUE);
}
