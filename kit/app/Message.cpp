/*
 * Holds a message as a code plus named fields, each of one type with one or more items, and turns
 * it into bytes and back. The typed methods check their input and go through AddItem, FindItem and
 * ReplaceItem, which work on the block in fFields; refs and nested messages are stored there
 * already flattened. Flatten and Unflatten must agree byte for byte, and Unflatten changes the
 * message only when the whole input is good. Replies take one of two ways: into the delivery
 * shared with a sender that waits, or as a message posted to the reply address.
 */
#include "kit/app/Message.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "kit/app/Messenger.h"

// Writer and Reader copy numbers as they lie in memory, so on a big-endian host the bytes would
// not match the form.
static_assert(std::endian::native == std::endian::little,
	"the flattened form is written in the host's order, which must be little-endian");

namespace {

// The first four bytes of a flattened message; valid_item looks for them in a nested one too.
constexpr uint32 kMagic = FourCC("VKM1");
constexpr uint16 kVersion = 1;
// Magic, version, flags, what and field count: 16 bytes.
constexpr size_t kHeaderSize = 4 + 2 + 2 + 4 + 4;

// Writes the flattened form front to back; the size is worked out beforehand.
class Writer {
public:
	explicit Writer(char* data) : fData(data) {}
	template <class T>
	void Write(T value) { Write(&value, sizeof(T)); }
	// Checks no bounds: the buffer must have the size that flattened_ref_size or FlattenedSize
	// gave.
	void Write(const void* bytes, size_t size)
	{
		memcpy(fData, bytes, size);
		fData += size;
	}
private:
	char* fData;
};

// Reads bounded pieces of untrusted bytes.
class Reader {
public:
	Reader(const char* data, size_t size) : fData(data), fLeft(size) {}
	template <class T>
	bool Read(T* value)
	{
		// Comparing with what is left, instead of adding to the pointer, keeps a huge length from
		// wrapping round.
		if (fLeft < sizeof(T))
			return false;
		memcpy(value, fData, sizeof(T));
		fData += sizeof(T);
		fLeft -= sizeof(T);
		return true;
	}
	// Hands out a pointer into the source, good only as long as the source bytes are.
	bool ReadBytes(size_t size, const char** out)
	{
		if (fLeft < size)
			return false;
		*out = fData;
		fData += size;
		fLeft -= size;
		return true;
	}
	bool ReadBytes(size_t size, std::string* out)
	{
		const char* bytes;
		if (!ReadBytes(size, &bytes))
			return false;
		out->assign(bytes, size);
		return true;
	}
	size_t Left() const { return fLeft; }
private:
	const char* fData;
	size_t fLeft;
};

// Must count exactly what flatten_ref writes. A name of 5 bytes in a directory path of 4 takes 8 +
// 8 + 4 + 5 + 4 + 4 = 33 bytes.
size_t flattened_ref_size(const entry_ref& ref)
{
	return 8 + 8 + 4 + ref.name.size() + 4 + ref.directoryPath.size();
}

void flatten_ref(const entry_ref& ref, char* out)
{
	Writer writer(out);
	writer.Write(uint64(ref.device));
	writer.Write(uint64(ref.directory));
	writer.Write(uint32(ref.name.size()));
	writer.Write(ref.name.data(), ref.name.size());
	writer.Write(uint32(ref.directoryPath.size()));
	writer.Write(ref.directoryPath.data(), ref.directoryPath.size());
}

// Writes *ref only when the bytes hold one whole ref and nothing after it.
bool unflatten_ref(const char* item, size_t size, entry_ref* ref)
{
	Reader reader(item, size);
	uint64 device, directory;
	uint32 length;
	entry_ref result;
	// The order of the tests matters: length holds the name's size first and is then read again
	// for the directory path.
	if (!reader.Read(&device) || !reader.Read(&directory) || !reader.Read(&length)
		|| !reader.ReadBytes(length, &result.name) || !reader.Read(&length)
		|| !reader.ReadBytes(length, &result.directoryPath) || reader.Left() != 0)
		return false;
	// A std::string would keep an inner zero byte, but a C string made from it would end there and
	// name another file.
	if (result.name.find('\0') != std::string::npos
		|| result.directoryPath.find('\0') != std::string::npos)
		return false;
	result.device = dev_t(device);
	result.directory = ino_t(directory);
	*ref = std::move(result);
	return true;
}

// Whether an item of this type may have this size and content. Strings carry their NUL, and
// only that one.
bool valid_item(type_code type, const char* item, size_t size)
{
	switch (type) {
		case B_STRING_TYPE:
			// The first zero byte must be the last byte: "ab\0" passes, while "a\0b\0" fails
			// because its first zero is at 1, not 3. The size is tested first, as an empty item
			// has no last byte.
			return size > 0 && memchr(item, '\0', size) == item + size - 1;
		case B_INT8_TYPE: return size == 1;
		case B_BOOL_TYPE: return size == 1;
		case B_INT16_TYPE: return size == 2;
		case B_INT32_TYPE: case B_FLOAT_TYPE: return size == 4;
		case B_INT64_TYPE: case B_DOUBLE_TYPE: case B_POINTER_TYPE: case B_POINT_TYPE:
			return size == 8;
		case B_RECT_TYPE: return size == 16;
		// Parsed in full and thrown away; FindRef parses it again when it is asked for.
		case B_REF_TYPE: { entry_ref ref; return unflatten_ref(item, size, &ref); }
		case B_MESSAGE_TYPE: {
			// Looks at the header's length and magic only, so checking does not descend into
			// nested messages. What lies behind is checked when FindMessage unflattens it.
			uint32 magic = 0;
			return size >= kHeaderSize && (memcpy(&magic, item, 4), magic == kMagic);
		}
		// Types not listed may have any size, zero included; whoever reads them must check it, as
		// FindMessenger does.
		default: return true;
	}
}

// Raw data given for an item: a string's must end in its NUL.
bool valid_data(type_code type, const void* data, ssize_t numBytes)
{
	// A negative count has to be refused here, before the cast to size_t makes it enormous.
	if (data == nullptr || numBytes < 0)
		return false;
	auto* bytes = static_cast<const char*>(data);
	if (type == B_STRING_TYPE)
		return numBytes > 0 && bytes[numBytes - 1] == '\0';
	return valid_item(type, bytes, size_t(numBytes));
}

// Above this many fields, Unflatten looks for repeated names in a set rather than by walking
// the fields it has, so that a hostile message of many fields costs n, not n squared.
constexpr uint32 kFieldsWalked = 64;

// A recycled message keeps a block at most this large: enough for every common message,
// while one that carried much gives it back.
constexpr size_t kRecycledBlock = 4096;

}

// Copies only the code and the fields. The delivery and the reply address are not copied, so
// answering a waiting sender stays with the original.
BMessage::BMessage(const BMessage& other)
	: what(other.what), fFields(other.fFields)
{
}

// This message keeps its own delivery, target and reply address.
BMessage& BMessage::operator=(const BMessage& other)
{
	if (this != &other) {
		what = other.what;
		fFields = other.fFields;
	}
	return *this;
}

// A handler may drop a message without answering it; a sender still waiting is then told so here.
BMessage::~BMessage()
{
	EndDelivery();
}

// Lets go of the delivery, first answering with B_NO_REPLY_WHAT when the sender still waits and
// nobody has replied, so that it wakes up.
void BMessage::EndDelivery()
{
	if (!fDelivery)
		return;
	{
		std::lock_guard lock(fDelivery->mutex);
		if (fDelivery->waiting && !fDelivery->replied) {
			fDelivery->reply = BMessage(B_NO_REPLY_WHAT);
			fDelivery->replied = true;
			fDelivery->changed.notify_all();
		}
	}
	// Comes after the lock's scope: the mutex is part of the delivery, which may be freed here.
	fDelivery.reset();
}

// Called by the looper's loop once a message is handled and was not detached, so that the object
// can carry another.
void BMessage::Recycle()
{
	// The object lives on, so no destructor would answer the waiting sender.
	EndDelivery();
	what = 0;
	fTargetToken = -1;
	SetReplyAddress(-1, -1);
	fIsReply = false;
	// A block of exactly 4096 bytes is kept; a larger one is given up.
	if (fFields.BlockSize() > kRecycledBlock)
		fFields.Clear();
	else
		fFields.Empty();
}

// Moves the fields of other into this message. Afterwards other has no fields but still its what.
void BMessage::TakeFields(BMessage& other)
{
	what = other.what;
	if (fFields.BlockSize() == 0) {
		// Nothing to give back: other keeps its own block, and this one a copy of the
		// fields, the size they are.
		fFields = other.fFields;
	} else {
		// Emptied before the swap, so that other gets this message's old block without stale
		// fields in it.
		fFields.Empty();
		fFields.Swap(other.fFields);
	}
	// Needed after the copy above, where other still holds its fields.
	other.fFields.Empty();
}

void BMessage::TrimFields()
{
	// Trims when the spare room is over 64 bytes and over a quarter of the block. Of 1024 bytes
	// with 800 used, 224 are spare, less than 256, and the block stays; with 700 used, 324 are
	// spare and it is trimmed.
	if (fFields.BlockSize() - fFields.UsedSize() > std::max<size_t>(64, fFields.BlockSize() / 4))
		fFields.Trim();
}

// Returns the field's index, or -1. *error is set either way, so callers must pass a place for it.
// B_ANY_TYPE accepts a field of whatever type.
int32 BMessage::FindField(const char* name, type_code type, status_t* error) const
{
	if (name == nullptr) {
		*error = B_BAD_VALUE;
		return -1;
	}
	int32 field = fFields.IndexOf(name);
	if (field < 0) {
		*error = B_NAME_NOT_FOUND;
		return -1;
	}
	if (type != B_ANY_TYPE && fFields.Type(field) != type) {
		*error = B_BAD_TYPE;
		return -1;
	}
	*error = B_OK;
	return field;
}

// The pointer returned leads into the message's own block: adding, replacing or removing data may
// make it stale.
const char* BMessage::FindItem(const char* name, type_code type, int32 index, size_t* size,
	status_t* error) const
{
	int32 field = FindField(name, type, error);
	if (field < 0)
		return nullptr;
	if (index < 0 || index >= fFields.CountItems(field)) {
		*error = B_BAD_INDEX;
		return nullptr;
	}
	return fFields.Item(field, index, size);
}

// Appends to the field of that name, or makes the field. Adding "n" twice gives one field with
// items 0 and 1. Types are not checked against the data here; callers have done so.
status_t BMessage::AddItem(const char* name, type_code type, const void* data, size_t size)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	// What is added may come from this message itself, which growing may move.
	std::string nameCopy, dataCopy;
	// For example, a string found in this message and added to it again under another name.
	if (fFields.Contains(data)) {
		dataCopy.assign(static_cast<const char*>(data), size);
		data = dataCopy.data();
	}
	int32 field = fFields.IndexOf(name);
	char* item;
	if (field < 0) {
		// Only a new field needs the name after this point; an existing one is reached by its
		// index.
		if (fFields.Contains(name)) {
			nameCopy = name;
			name = nameCopy.c_str();
		}
		item = fFields.AddField(name, strlen(name), type, size);
	} else if (fFields.Type(field) != type) {
		// All items of a field share one type, so a second type under the same name is refused.
		return B_BAD_TYPE;
	} else {
		item = fFields.AddItem(field, size);
	}
	if (item == nullptr)
		return B_NO_MEMORY;
	// AddField and AddItem only make room; the bytes go in here.
	memcpy(item, data, size);
	return B_OK;
}

// Replaces an item that is there; a missing name or index is an error and adds nothing.
status_t BMessage::ReplaceItem(const char* name, type_code type, int32 index, const void* data,
	size_t size)
{
	status_t error;
	int32 field = FindField(name, type, &error);
	if (field < 0)
		return error;
	if (index < 0 || index >= fFields.CountItems(field))
		return B_BAD_INDEX;
	std::string dataCopy;
	// The new item may differ in size from the old one, so making room may move the block that
	// data points into.
	if (fFields.Contains(data)) {
		dataCopy.assign(static_cast<const char*>(data), size);
		data = dataCopy.data();
	}
	char* item = fFields.ReplaceItem(field, index, size);
	if (item == nullptr)
		return B_NO_MEMORY;
	memcpy(item, data, size);
	return B_OK;
}

template <class T>
status_t BMessage::FindValue(const char* name, type_code type, int32 index, T* value) const
{
	status_t error;
	size_t size;
	const char* item = FindItem(name, type, index, &size, &error);
	if (item == nullptr)
		return error;
	// Guards the copy below, which takes sizeof(T) bytes from the item.
	if (size != sizeof(T))
		return B_BAD_DATA;
	// Copied bytewise because an item need not be aligned for T. A null value just asks whether
	// the item is there.
	if (value)
		memcpy(value, item, sizeof(T));
	return B_OK;
}

status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	// The ending zero is stored too, which lets FindString hand out the item as a C string.
	return AddItem(name, B_STRING_TYPE, string, strlen(string) + 1);
}

// Adds one string under each name, in order. It stops at the first failure, and the strings added
// before that stay.
status_t BMessage::AddStrings(const char* const* names, const std::string_view* texts,
	int32 count)
{
	for (int32 i = 0; i < count; i++) {
		const char* name = names[i];
		if (name == nullptr)
			return B_BAD_VALUE;
		// Cut at the first zero byte, as AddString would do: "ab\0cd" with 5 bytes is stored as
		// "ab". An empty view is not measured, since its pointer may be null.
		std::string_view text = texts[i].empty() ? std::string_view()
			: texts[i].substr(0, strnlen(texts[i].data(), texts[i].size()));
		// A name the message holds already, or bytes of its own, go the careful way.
		if (fFields.Contains(name) || fFields.Contains(text.data()) || fFields.IndexOf(name) >= 0) {
			// The copy gives the view an ending zero and takes the bytes out of this message's
			// block before it may move.
			status_t status = AddString(name, std::string(text).c_str());
			if (status != B_OK)
				return status;
			continue;
		}
		char* item = fFields.AddField(name, strlen(name), B_STRING_TYPE, text.size() + 1);
		if (item == nullptr)
			return B_NO_MEMORY;
		// An empty view may have a null pointer, which memcpy must not get even for zero bytes.
		if (!text.empty())
			memcpy(item, text.data(), text.size());
		item[text.size()] = '\0';
	}
	return B_OK;
}

status_t BMessage::AddInt8(const char* name, int8 value) { return AddValue(name, B_INT8_TYPE, value); }
status_t BMessage::AddInt16(const char* name, int16 value) { return AddValue(name, B_INT16_TYPE, value); }
status_t BMessage::AddInt32(const char* name, int32 value) { return AddValue(name, B_INT32_TYPE, value); }
status_t BMessage::AddInt64(const char* name, int64 value) { return AddValue(name, B_INT64_TYPE, value); }
// Stored as a byte of 0 or 1, to match the size of 1 that valid_item demands.
status_t BMessage::AddBool(const char* name, bool value) { return AddValue(name, B_BOOL_TYPE, uint8(value ? 1 : 0)); }
status_t BMessage::AddFloat(const char* name, float value) { return AddValue(name, B_FLOAT_TYPE, value); }
status_t BMessage::AddDouble(const char* name, double value) { return AddValue(name, B_DOUBLE_TYPE, value); }
status_t BMessage::AddPoint(const char* name, BPoint point) { return AddValue(name, B_POINT_TYPE, point); }
status_t BMessage::AddRect(const char* name, BRect rect) { return AddValue(name, B_RECT_TYPE, rect); }
// Widened to 64 bits so that the item has 8 bytes whatever the size of a pointer. The address
// means something only in the process that added it.
status_t BMessage::AddPointer(const char* name, const void* pointer) { return AddValue(name, B_POINTER_TYPE, uint64(uintptr_t(pointer))); }

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string flat(flattened_ref_size(*ref), '\0');
	flatten_ref(*ref, flat.data());
	return AddItem(name, B_REF_TYPE, flat.data(), flat.size());
}

// Stores a flattened snapshot: later changes to the message given do not show here, and a message
// can even be added to itself.
status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::string flat;
	status_t status = message->Flatten(&flat);
	if (status != B_OK)
		return status;
	return AddItem(name, B_MESSAGE_TYPE, flat.data(), flat.size());
}

status_t BMessage::AddMessenger(const char* name, const BMessenger& messenger)
{
	// Handler first, then looper; FindMessenger reads them back in this order.
	int32 tokens[2] = {messenger.HandlerToken(), messenger.LooperToken()};
	return AddData(name, FourCC("MSNG"), tokens, sizeof(tokens));
}

// The last two parameters are accepted and ignored.
status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
	bool, int32)
{
	if (!valid_data(type, data, numBytes))
		return B_BAD_VALUE;
	return AddItem(name, type, data, size_t(numBytes));
}

// *string points into the message and must be copied if it is to outlive it or a change to it.
status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	status_t error;
	size_t size;
	const char* item = FindItem(name, B_STRING_TYPE, index, &size, &error);
	if (item == nullptr)
		return error;
	if (string)
		*string = item;
	return B_OK;
}

status_t BMessage::FindString(const char* name, int32 index, BString* string) const
{
	const char* item = nullptr;
	status_t status = FindString(name, index, &item);
	if (status == B_OK && string)
		*string = BString(item);
	return status;
}

status_t BMessage::FindInt8(const char* name, int32 index, int8* value) const { return FindValue(name, B_INT8_TYPE, index, value); }
status_t BMessage::FindInt16(const char* name, int32 index, int16* value) const { return FindValue(name, B_INT16_TYPE, index, value); }
status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const { return FindValue(name, B_INT32_TYPE, index, value); }
status_t BMessage::FindInt64(const char* name, int32 index, int64* value) const { return FindValue(name, B_INT64_TYPE, index, value); }
status_t BMessage::FindFloat(const char* name, int32 index, float* value) const { return FindValue(name, B_FLOAT_TYPE, index, value); }
status_t BMessage::FindDouble(const char* name, int32 index, double* value) const { return FindValue(name, B_DOUBLE_TYPE, index, value); }
status_t BMessage::FindPoint(const char* name, int32 index, BPoint* point) const { return FindValue(name, B_POINT_TYPE, index, point); }
status_t BMessage::FindRect(const char* name, int32 index, BRect* rect) const { return FindValue(name, B_RECT_TYPE, index, rect); }

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	// Read as a byte, because unflattened data may hold values other than 0 and 1, which a bool
	// must not have. Anything but 0 counts as true.
	uint8 stored = 0;
	status_t status = FindValue(name, B_BOOL_TYPE, index, &stored);
	if (status == B_OK && value)
		*value = stored != 0;
	return status;
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	uint64 stored = 0;
	status_t status = FindValue(name, B_POINTER_TYPE, index, &stored);
	if (status == B_OK && pointer)
		*pointer = reinterpret_cast<void*>(uintptr_t(stored));
	return status;
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	status_t error;
	size_t size;
	const char* item = FindItem(name, B_REF_TYPE, index, &size, &error);
	if (item == nullptr)
		return error;
	entry_ref result;
	if (!unflatten_ref(item, size, &result))
		return B_BAD_DATA;
	if (ref)
		*ref = std::move(result);
	return B_OK;
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	status_t error;
	size_t size;
	const char* item = FindItem(name, B_MESSAGE_TYPE, index, &size, &error);
	if (item == nullptr)
		return error;
	// Unflattened into a message of its own, so that *message stays as it was when the nested
	// bytes turn out bad.
	BMessage result;
	status_t status = result.Unflatten(item, ssize_t(size));
	if (status != B_OK)
		return status;
	if (message)
		*message = std::move(result);
	return B_OK;
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	const void* data = nullptr;
	ssize_t size = 0;
	status_t status = FindData(name, FourCC("MSNG"), 0, &data, &size);
	if (status != B_OK)
		return status;
	// valid_item lets this type have any size, so the size must be right before the tokens are
	// copied out.
	if (size != 2 * sizeof(int32))
		return B_BAD_DATA;
	int32 tokens[2];
	memcpy(tokens, data, sizeof(tokens));
	if (messenger)
		messenger->SetTo(tokens[0], tokens[1]);
	return B_OK;
}

// With B_ANY_TYPE the type is not compared; the caller then needs GetInfo to learn what the bytes
// are.
status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* numBytes) const
{
	status_t error;
	size_t size;
	const char* item = FindItem(name, type, index, &size, &error);
	if (item == nullptr)
		return error;
	if (data)
		*data = item;
	if (numBytes)
		*numBytes = ssize_t(size);
	return B_OK;
}

// The default also stands in for a field of another type, not just for a missing one. Only item 0
// is looked at.
const char* BMessage::GetString(const char* name, const char* defaultValue) const
{
	const char* value = {};
	return FindString(name, 0, &value) == B_OK ? value : defaultValue;
}

int32 BMessage::GetInt32(const char* name, int32 defaultValue) const
{
	int32 value = {};
	return FindInt32(name, 0, &value) == B_OK ? value : defaultValue;
}

int64 BMessage::GetInt64(const char* name, int64 defaultValue) const
{
	int64 value = {};
	return FindInt64(name, 0, &value) == B_OK ? value : defaultValue;
}

bool BMessage::GetBool(const char* name, bool defaultValue) const
{
	bool value = {};
	return FindBool(name, 0, &value) == B_OK ? value : defaultValue;
}

void* BMessage::GetPointer(const char* name, void* defaultValue) const
{
	void* value = {};
	return FindPointer(name, 0, &value) == B_OK ? value : defaultValue;
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return ReplaceItem(name, B_STRING_TYPE, index, string, strlen(string) + 1);
}

status_t BMessage::ReplaceInt32(const char* name, int32 index, int32 value) { return ReplaceValue(name, B_INT32_TYPE, index, value); }
status_t BMessage::ReplaceInt64(const char* name, int64 value) { return ReplaceValue(name, B_INT64_TYPE, 0, value); }
status_t BMessage::ReplaceBool(const char* name, int32 index, bool value) { return ReplaceValue(name, B_BOOL_TYPE, index, uint8(value ? 1 : 0)); }
status_t BMessage::ReplaceFloat(const char* name, float value) { return ReplaceValue(name, B_FLOAT_TYPE, 0, value); }
status_t BMessage::ReplacePointer(const char* name, const void* pointer) { return ReplaceValue(name, B_POINTER_TYPE, 0, uint64(uintptr_t(pointer))); }

status_t BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string flat(flattened_ref_size(*ref), '\0');
	flatten_ref(*ref, flat.data());
	return ReplaceItem(name, B_REF_TYPE, index, flat.data(), flat.size());
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::string flat;
	status_t status = message->Flatten(&flat);
	if (status != B_OK)
		return status;
	return ReplaceItem(name, B_MESSAGE_TYPE, 0, flat.data(), flat.size());
}

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
	ssize_t numBytes)
{
	if (!valid_data(type, data, numBytes))
		return B_BAD_VALUE;
	return ReplaceItem(name, type, index, data, size_t(numBytes));
}

status_t BMessage::RemoveName(const char* name)
{
	status_t error;
	int32 field = FindField(name, B_ANY_TYPE, &error);
	if (field < 0)
		return error;
	fFields.RemoveField(field);
	return B_OK;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	status_t error;
	int32 field = FindField(name, B_ANY_TYPE, &error);
	if (field < 0)
		return error;
	if (index < 0 || index >= fFields.CountItems(field))
		return B_BAD_INDEX;
	fFields.RemoveItem(field, index);
	return B_OK;
}

// Drops the fields and leaves what, the delivery and the reply address alone.
status_t BMessage::MakeEmpty()
{
	fFields.Clear();
	return B_OK;
}

// The index counts only fields of the requested type. With fields string, int32, string, asking
// for strings at index 1 gives the third field.
status_t BMessage::GetInfo(type_code typeRequested, int32 index, const char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	for (int32 field = 0; field < fFields.Count(); field++) {
		if (typeRequested != B_ANY_TYPE && fFields.Type(field) != typeRequested)
			continue;
		// Compares before it counts down: at 0 this is the field asked for.
		if (index-- > 0)
			continue;
		if (nameFound)
			*nameFound = fFields.Name(field);
		if (typeFound)
			*typeFound = fFields.Type(field);
		if (countFound)
			*countFound = fFields.CountItems(field);
		return B_OK;
	}
	// Tells an index past the end from a type that no field has.
	return typeRequested == B_ANY_TYPE || CountNames(typeRequested) > 0 ? B_BAD_INDEX : B_BAD_TYPE;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	status_t error;
	int32 field = FindField(name, B_ANY_TYPE, &error);
	if (field < 0)
		return error;
	if (typeFound)
		*typeFound = fFields.Type(field);
	if (countFound)
		*countFound = fFields.CountItems(field);
	return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
	int32 count = 0;
	for (int32 field = 0; field < fFields.Count(); field++)
		count += type == B_ANY_TYPE || fFields.Type(field) == type;
	return count;
}

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	status_t error;
	size_t size;
	return FindItem(name, type, index, &size, &error) != nullptr;
}

// Must add up what Flatten writes. One int32 field named "id" takes 16 for the header, 2 + 2 + 4 +
// 4 for the field and 4 + 4 for its item: 36 bytes.
ssize_t BMessage::FlattenedSize() const
{
	size_t size = kHeaderSize;
	for (int32 field = 0; field < fFields.Count(); field++) {
		size += 2 + strlen(fFields.Name(field)) + 4 + 4;
		for (int32 i = 0; i < fFields.CountItems(field); i++) {
			size_t itemSize;
			fFields.Item(field, i, &itemSize);
			size += 4 + itemSize;
		}
	}
	return ssize_t(size);
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	// A name's length is written in 16 bits, so a name over 65535 bytes would be cut short.
	// Checked before the first byte is written.
	for (int32 field = 0; field < fFields.Count(); field++) {
		if (strlen(fFields.Name(field)) > 0xffff)
			return B_NAME_TOO_LONG;
	}
	if (buffer == nullptr || size < FlattenedSize())
		return B_BAD_VALUE;
	Writer writer(buffer);
	writer.Write(kMagic);
	writer.Write(kVersion);
	// The flags; Unflatten refuses anything but 0.
	writer.Write(uint16(0));
	writer.Write(what);
	writer.Write(uint32(fFields.Count()));
	for (int32 field = 0; field < fFields.Count(); field++) {
		const char* name = fFields.Name(field);
		size_t nameLength = strlen(name);
		writer.Write(uint16(nameLength));
		writer.Write(name, nameLength);
		writer.Write(fFields.Type(field));
		writer.Write(uint32(fFields.CountItems(field)));
		for (int32 i = 0; i < fFields.CountItems(field); i++) {
			size_t itemSize;
			const char* item = fFields.Item(field, i, &itemSize);
			writer.Write(uint32(itemSize));
			writer.Write(item, itemSize);
		}
	}
	return B_OK;
}

status_t BMessage::Flatten(std::string* out) const
{
	if (out == nullptr)
		return B_BAD_VALUE;
	out->resize(size_t(FlattenedSize()));
	status_t status = Flatten(out->data(), ssize_t(out->size()));
	// Leaves no zero-filled buffer behind that could be taken for a message.
	if (status != B_OK)
		out->clear();
	return status;
}

status_t BMessage::Unflatten(const char* data, ssize_t size)
{
	if (data == nullptr || size < 0)
		return B_BAD_VALUE;
	Reader reader(data, size_t(size));
	uint32 magic, newWhat, fieldCount;
	uint16 version, flags;
	// Bytes too short for a header, or without the magic, are no message at all; faults found
	// after this give B_BAD_DATA.
	if (!reader.Read(&magic) || magic != kMagic || !reader.Read(&version) || !reader.Read(&flags)
		|| !reader.Read(&newWhat) || !reader.Read(&fieldCount))
		return B_NOT_A_MESSAGE;
	if (version != kVersion || flags != 0)
		return B_BAD_DATA;
	// Built on the side: on an early return the message still has its old code and fields.
	kit::MessageFields fields;
	// The views point into data, which outlives the set. It stays empty for 64 fields or fewer.
	std::unordered_set<std::string_view> names;
	// Counts come from the data; every field and item consumes bytes, so the loops are bounded
	// by the data's size, and nothing is reserved on a count's word.
	for (uint32 i = 0; i < fieldCount; i++) {
		uint16 nameLength;
		const char* name;
		type_code type;
		uint32 itemCount;
		if (!reader.Read(&nameLength) || !reader.ReadBytes(nameLength, &name)
			|| !reader.Read(&type) || !reader.Read(&itemCount))
			return B_BAD_DATA;
		// Names are kept as C strings, so an inner zero would shorten one, perhaps to another
		// field's name.
		if (nameLength == 0 || memchr(name, '\0', nameLength) != nullptr || itemCount == 0)
			return B_BAD_DATA;
		// With 64 fields the names already read are walked; with 65 the set is used, whose emplace
		// says false for a name it has.
		bool repeated = fieldCount <= kFieldsWalked
			? fields.IndexOf(name, nameLength) >= 0
			: !names.emplace(name, nameLength).second;
		if (repeated)
			return B_BAD_DATA;
		// The index the new field will get, taken before its first item makes it.
		int32 field = fields.Count();
		for (uint32 j = 0; j < itemCount; j++) {
			uint32 itemSize;
			const char* item;
			if (!reader.Read(&itemSize) || !reader.ReadBytes(itemSize, &item)
				|| !valid_item(type, item, itemSize))
				return B_BAD_DATA;
			char* stored = j == 0 ? fields.AddField(name, nameLength, type, itemSize)
				: fields.AddItem(field, itemSize);
			if (stored == nullptr)
				return B_NO_MEMORY;
			memcpy(stored, item, itemSize);
		}
	}
	// Bytes left over mean that the counts and the data disagree.
	if (reader.Left() != 0)
		return B_BAD_DATA;
	fields.Trim();
	what = newWhat;
	fFields = std::move(fields);
	return B_OK;
}

// False for a message sent without waiting, even if it has a reply address.
bool BMessage::IsSourceWaiting() const
{
	if (!fDelivery)
		return false;
	std::lock_guard lock(fDelivery->mutex);
	return fDelivery->waiting && !fDelivery->replied;
}

bool BMessage::WasDelivered() const
{
	return fDelivery && fDelivery->delivered;
}

status_t BMessage::SendReply(uint32 command)
{
	BMessage reply(command);
	return SendReply(&reply);
}

// Takes one reply for each message; a second gives B_DUPLICATE_REPLY. The handler parameter is
// ignored.
status_t BMessage::SendReply(BMessage* reply, BHandler*)
{
	if (reply == nullptr)
		return B_BAD_VALUE;
	if (!fDelivery) {
		if (fReplyLooperToken < 0)
			return B_BAD_REPLY;
		if (fReplied)
			return B_DUPLICATE_REPLY;
		// Set before sending, so an attempt that fails uses up the reply as well.
		fReplied = true;
		// The copy carries the reply mark, and the caller's message stays unmarked.
		BMessage copy(*reply);
		copy.SetIsReply(true);
		return ReturnAddress().SendMessage(&copy);
	}
	// Held to the end, so that the sender cannot stop waiting between the test and the storing of
	// the reply.
	std::lock_guard lock(fDelivery->mutex);
	if (fDelivery->replied)
		return B_DUPLICATE_REPLY;
	// Set even if the sender has given up: the first reply then gives B_BAD_REPLY and later ones
	// B_DUPLICATE_REPLY.
	fDelivery->replied = true;
	// A sender that gave up waiting takes no reply.
	if (!fDelivery->waiting)
		return B_BAD_REPLY;
	fDelivery->reply = *reply;
	fDelivery->reply.SetIsReply(true);
	fDelivery->changed.notify_all();
	return B_OK;
}

// Without a reply address the messenger returned is left as constructed, with no target set.
BMessenger BMessage::ReturnAddress() const
{
	BMessenger address;
	if (fReplyLooperToken >= 0)
		address.SetTo(fReplyHandlerToken, fReplyLooperToken);
	return address;
}

// Prints one line for each item; types without a readable form here show their size in bytes.
void BMessage::PrintToStream() const
{
	printf("BMessage('%s') {\n", FourCCString(what).c_str());
	for (int32 field = 0; field < fFields.Count(); field++) {
		type_code type = fFields.Type(field);
		for (int32 i = 0; i < fFields.CountItems(field); i++) {
			printf("        %s[%d], type = '%s': ", fFields.Name(field), i,
				FourCCString(type).c_str());
			size_t size;
			const char* item = fFields.Item(field, i, &size);
			int32 i32;
			entry_ref ref;
			if (type == B_STRING_TYPE)
				printf("\"%s\"\n", item);
			else if (type == B_INT32_TYPE && size == sizeof(i32))
				printf("%d\n", (memcpy(&i32, item, sizeof(i32)), i32));
			else if (type == B_BOOL_TYPE)
				printf("%s\n", item[0] ? "true" : "false");
			else if (type == B_REF_TYPE && unflatten_ref(item, size, &ref))
				printf("%s\n", ref.Path().c_str());
			else
				printf("%zu bytes\n", size);
		}
	}
	printf("}\n");
}
