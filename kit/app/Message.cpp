#include "kit/app/Message.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "kit/app/Messenger.h"

static_assert(std::endian::native == std::endian::little,
	"the flattened form is written in the host's order, which must be little-endian");

namespace {

constexpr uint32 kMagic = FourCC("VKM1");
constexpr uint16 kVersion = 1;
constexpr size_t kHeaderSize = 4 + 2 + 2 + 4 + 4;

template <class T>
std::string bytes_of(const T& value)
{
	return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

template <class T>
bool value_of(const std::string* item, T* out)
{
	if (item == nullptr || item->size() != sizeof(T))
		return false;
	memcpy(out, item->data(), sizeof(T));
	return true;
}

void put_u32(std::string& out, uint32 value) { out.append(bytes_of(value)); }

std::string flatten_ref(const entry_ref& ref)
{
	std::string out;
	out += bytes_of(uint64(ref.device));
	out += bytes_of(uint64(ref.directory));
	put_u32(out, uint32(ref.name.size()));
	out += ref.name;
	put_u32(out, uint32(ref.directoryPath.size()));
	out += ref.directoryPath;
	return out;
}

// Reads bounded pieces of untrusted bytes.
class Reader {
public:
	Reader(const char* data, size_t size) : fData(data), fLeft(size) {}
	template <class T>
	bool Read(T* value)
	{
		if (fLeft < sizeof(T))
			return false;
		memcpy(value, fData, sizeof(T));
		fData += sizeof(T);
		fLeft -= sizeof(T);
		return true;
	}
	bool ReadBytes(size_t size, std::string* out)
	{
		if (fLeft < size)
			return false;
		out->assign(fData, size);
		fData += size;
		fLeft -= size;
		return true;
	}
	size_t Left() const { return fLeft; }
private:
	const char* fData;
	size_t fLeft;
};

bool unflatten_ref(const std::string& item, entry_ref* ref)
{
	Reader reader(item.data(), item.size());
	uint64 device, directory;
	uint32 length;
	entry_ref result;
	if (!reader.Read(&device) || !reader.Read(&directory) || !reader.Read(&length)
		|| !reader.ReadBytes(length, &result.name) || !reader.Read(&length)
		|| !reader.ReadBytes(length, &result.directoryPath) || reader.Left() != 0)
		return false;
	if (result.name.find('\0') != std::string::npos
		|| result.directoryPath.find('\0') != std::string::npos)
		return false;
	result.device = dev_t(device);
	result.directory = ino_t(directory);
	*ref = std::move(result);
	return true;
}

// Whether an item of this type may have this size and content.
bool valid_item(type_code type, const std::string& item)
{
	switch (type) {
		case B_INT8_TYPE: return item.size() == 1;
		case B_BOOL_TYPE: return item.size() == 1;
		case B_INT16_TYPE: return item.size() == 2;
		case B_INT32_TYPE: case B_FLOAT_TYPE: return item.size() == 4;
		case B_INT64_TYPE: case B_DOUBLE_TYPE: case B_POINTER_TYPE: case B_POINT_TYPE:
			return item.size() == 8;
		case B_RECT_TYPE: return item.size() == 16;
		case B_REF_TYPE: { entry_ref ref; return unflatten_ref(item, &ref); }
		case B_MESSAGE_TYPE: {
			uint32 magic = 0;
			return item.size() >= kHeaderSize && (memcpy(&magic, item.data(), 4), magic == kMagic);
		}
		default: return true;
	}
}

// An item from raw data: string data carries its NUL, which the message keeps strings without.
bool item_from_data(type_code type, const void* data, ssize_t numBytes, std::string* item)
{
	if (data == nullptr || numBytes < 0)
		return false;
	item->assign(static_cast<const char*>(data), size_t(numBytes));
	if (type != B_STRING_TYPE)
		return valid_item(type, *item);
	if (item->empty() || item->back() != '\0')
		return false;
	item->pop_back();
	return true;
}

}

BMessage::BMessage(const BMessage& other)
	: what(other.what), fFields(other.fFields)
{
}

BMessage& BMessage::operator=(const BMessage& other)
{
	if (this != &other) {
		what = other.what;
		fFields = other.fFields;
	}
	return *this;
}

BMessage::~BMessage()
{
	if (fDelivery) {
		std::lock_guard lock(fDelivery->mutex);
		if (fDelivery->waiting && !fDelivery->replied) {
			fDelivery->reply = BMessage(B_NO_REPLY_WHAT);
			fDelivery->replied = true;
			fDelivery->changed.notify_all();
		}
	}
}

BMessage::Field* BMessage::FindField(const char* name, type_code type, status_t* error)
{
	return const_cast<Field*>(static_cast<const BMessage*>(this)->FindField(name, type, error));
}

const BMessage::Field* BMessage::FindField(const char* name, type_code type, status_t* error) const
{
	if (name == nullptr) {
		*error = B_BAD_VALUE;
		return nullptr;
	}
	for (const Field& field : fFields) {
		if (field.name == name) {
			if (type != B_ANY_TYPE && field.type != type) {
				*error = B_BAD_TYPE;
				return nullptr;
			}
			*error = B_OK;
			return &field;
		}
	}
	*error = B_NAME_NOT_FOUND;
	return nullptr;
}

const std::string* BMessage::FindItem(const char* name, type_code type, int32 index,
	status_t* error) const
{
	const Field* field = FindField(name, type, error);
	if (field == nullptr)
		return nullptr;
	if (index < 0 || index >= int32(field->items.size())) {
		*error = B_BAD_INDEX;
		return nullptr;
	}
	return &field->items[size_t(index)];
}

status_t BMessage::AddItem(const char* name, type_code type, std::string item)
{
	status_t error;
	Field* field = FindField(name, B_ANY_TYPE, &error);
	if (error == B_BAD_VALUE)
		return error;
	if (field == nullptr) {
		// Room for a listing row's nine fields in one allocation small enough for the
		// allocator's per-thread cache: rows are built on one thread and freed on another.
		if (fFields.capacity() == 0)
			fFields.reserve(12);
		fFields.push_back({name, type, {}});
		field = &fFields.back();
	} else if (field->type != type) {
		return B_BAD_TYPE;
	}
	field->items.push_back(std::move(item));
	return B_OK;
}

status_t BMessage::ReplaceItem(const char* name, type_code type, int32 index, std::string item)
{
	status_t error;
	Field* field = FindField(name, type, &error);
	if (field == nullptr)
		return error;
	if (index < 0 || index >= int32(field->items.size()))
		return B_BAD_INDEX;
	field->items[size_t(index)] = std::move(item);
	return B_OK;
}

status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return AddItem(name, B_STRING_TYPE, string);
}

status_t BMessage::AddInt8(const char* name, int8 value) { return AddItem(name, B_INT8_TYPE, bytes_of(value)); }
status_t BMessage::AddInt16(const char* name, int16 value) { return AddItem(name, B_INT16_TYPE, bytes_of(value)); }
status_t BMessage::AddInt32(const char* name, int32 value) { return AddItem(name, B_INT32_TYPE, bytes_of(value)); }
status_t BMessage::AddInt64(const char* name, int64 value) { return AddItem(name, B_INT64_TYPE, bytes_of(value)); }
status_t BMessage::AddBool(const char* name, bool value) { return AddItem(name, B_BOOL_TYPE, bytes_of(uint8(value ? 1 : 0))); }
status_t BMessage::AddFloat(const char* name, float value) { return AddItem(name, B_FLOAT_TYPE, bytes_of(value)); }
status_t BMessage::AddDouble(const char* name, double value) { return AddItem(name, B_DOUBLE_TYPE, bytes_of(value)); }
status_t BMessage::AddPoint(const char* name, BPoint point) { return AddItem(name, B_POINT_TYPE, bytes_of(point)); }
status_t BMessage::AddRect(const char* name, BRect rect) { return AddItem(name, B_RECT_TYPE, bytes_of(rect)); }
status_t BMessage::AddPointer(const char* name, const void* pointer) { return AddItem(name, B_POINTER_TYPE, bytes_of(uint64(uintptr_t(pointer)))); }

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	return AddItem(name, B_REF_TYPE, flatten_ref(*ref));
}

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::string flat;
	status_t status = message->Flatten(&flat);
	if (status != B_OK)
		return status;
	return AddItem(name, B_MESSAGE_TYPE, std::move(flat));
}

status_t BMessage::AddMessenger(const char* name, const BMessenger& messenger)
{
	int32 tokens[2] = {messenger.HandlerToken(), messenger.LooperToken()};
	return AddData(name, FourCC("MSNG"), tokens, sizeof(tokens));
}

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
	bool, int32)
{
	std::string item;
	if (!item_from_data(type, data, numBytes, &item))
		return B_BAD_VALUE;
	return AddItem(name, type, std::move(item));
}

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	status_t error;
	const std::string* item = FindItem(name, B_STRING_TYPE, index, &error);
	if (item == nullptr)
		return error;
	if (string)
		*string = item->c_str();
	return B_OK;
}

status_t BMessage::FindString(const char* name, int32 index, BString* string) const
{
	status_t error;
	const std::string* item = FindItem(name, B_STRING_TYPE, index, &error);
	if (item == nullptr)
		return error;
	if (string)
		*string = BString(*item);
	return B_OK;
}

#define FIND_VALUE(Method, Type, code) \
	status_t BMessage::Method(const char* name, int32 index, Type* value) const \
	{ \
		status_t error; \
		const std::string* item = FindItem(name, code, index, &error); \
		if (item == nullptr) \
			return error; \
		Type result; \
		if (!value_of(item, &result)) \
			return B_BAD_DATA; \
		if (value) \
			*value = result; \
		return B_OK; \
	}

FIND_VALUE(FindInt8, int8, B_INT8_TYPE)
FIND_VALUE(FindInt16, int16, B_INT16_TYPE)
FIND_VALUE(FindInt32, int32, B_INT32_TYPE)
FIND_VALUE(FindInt64, int64, B_INT64_TYPE)
FIND_VALUE(FindFloat, float, B_FLOAT_TYPE)
FIND_VALUE(FindDouble, double, B_DOUBLE_TYPE)
FIND_VALUE(FindPoint, BPoint, B_POINT_TYPE)
FIND_VALUE(FindRect, BRect, B_RECT_TYPE)

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	status_t error;
	const std::string* item = FindItem(name, B_BOOL_TYPE, index, &error);
	if (item == nullptr)
		return error;
	if (value)
		*value = item->size() == 1 && (*item)[0] != 0;
	return B_OK;
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	status_t error;
	const std::string* item = FindItem(name, B_POINTER_TYPE, index, &error);
	if (item == nullptr)
		return error;
	uint64 value;
	if (!value_of(item, &value))
		return B_BAD_DATA;
	if (pointer)
		*pointer = reinterpret_cast<void*>(uintptr_t(value));
	return B_OK;
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	status_t error;
	const std::string* item = FindItem(name, B_REF_TYPE, index, &error);
	if (item == nullptr)
		return error;
	entry_ref result;
	if (!unflatten_ref(*item, &result))
		return B_BAD_DATA;
	if (ref)
		*ref = std::move(result);
	return B_OK;
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	status_t error;
	const std::string* item = FindItem(name, B_MESSAGE_TYPE, index, &error);
	if (item == nullptr)
		return error;
	BMessage result;
	status_t status = result.Unflatten(item->data(), ssize_t(item->size()));
	if (status != B_OK)
		return status;
	if (message)
		*message = result;
	return B_OK;
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	const void* data = nullptr;
	ssize_t size = 0;
	status_t status = FindData(name, FourCC("MSNG"), 0, &data, &size);
	if (status != B_OK)
		return status;
	if (size != 2 * sizeof(int32))
		return B_BAD_DATA;
	int32 tokens[2];
	memcpy(tokens, data, sizeof(tokens));
	if (messenger)
		messenger->SetTo(tokens[0], tokens[1]);
	return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* numBytes) const
{
	status_t error;
	const std::string* item = FindItem(name, type, index, &error);
	if (item == nullptr)
		return error;
	if (data)
		*data = item->data();
	if (numBytes)
		*numBytes = ssize_t(item->size()) + (FindField(name, type, &error)->type == B_STRING_TYPE ? 1 : 0);
	return B_OK;
}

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
	return ReplaceItem(name, B_STRING_TYPE, index, string);
}

status_t BMessage::ReplaceInt32(const char* name, int32 index, int32 value) { return ReplaceItem(name, B_INT32_TYPE, index, bytes_of(value)); }
status_t BMessage::ReplaceInt64(const char* name, int64 value) { return ReplaceItem(name, B_INT64_TYPE, 0, bytes_of(value)); }
status_t BMessage::ReplaceBool(const char* name, int32 index, bool value) { return ReplaceItem(name, B_BOOL_TYPE, index, bytes_of(uint8(value ? 1 : 0))); }
status_t BMessage::ReplaceFloat(const char* name, float value) { return ReplaceItem(name, B_FLOAT_TYPE, 0, bytes_of(value)); }
status_t BMessage::ReplacePointer(const char* name, const void* pointer) { return ReplaceItem(name, B_POINTER_TYPE, 0, bytes_of(uint64(uintptr_t(pointer)))); }

status_t BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	return ReplaceItem(name, B_REF_TYPE, index, flatten_ref(*ref));
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::string flat;
	message->Flatten(&flat);
	return ReplaceItem(name, B_MESSAGE_TYPE, 0, std::move(flat));
}

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
	ssize_t numBytes)
{
	std::string item;
	if (!item_from_data(type, data, numBytes, &item))
		return B_BAD_VALUE;
	return ReplaceItem(name, type, index, std::move(item));
}

status_t BMessage::RemoveName(const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	for (auto it = fFields.begin(); it != fFields.end(); ++it) {
		if (it->name == name) {
			fFields.erase(it);
			return B_OK;
		}
	}
	return B_NAME_NOT_FOUND;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	status_t error;
	Field* field = FindField(name, B_ANY_TYPE, &error);
	if (field == nullptr)
		return error;
	if (index < 0 || index >= int32(field->items.size()))
		return B_BAD_INDEX;
	field->items.erase(size_t(index));
	if (field->items.empty())
		return RemoveName(name);
	return B_OK;
}

status_t BMessage::MakeEmpty()
{
	fFields.clear();
	return B_OK;
}

status_t BMessage::GetInfo(type_code typeRequested, int32 index, const char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	for (const Field& field : fFields) {
		if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
			continue;
		if (index-- > 0)
			continue;
		if (nameFound)
			*nameFound = field.name.c_str();
		if (typeFound)
			*typeFound = field.type;
		if (countFound)
			*countFound = int32(field.items.size());
		return B_OK;
	}
	return typeRequested == B_ANY_TYPE || CountNames(typeRequested) > 0 ? B_BAD_INDEX : B_BAD_TYPE;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	status_t error;
	const Field* field = FindField(name, B_ANY_TYPE, &error);
	if (field == nullptr)
		return error;
	if (typeFound)
		*typeFound = field->type;
	if (countFound)
		*countFound = int32(field->items.size());
	return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
	int32 count = 0;
	for (const Field& field : fFields)
		count += type == B_ANY_TYPE || field.type == type;
	return count;
}

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	status_t error;
	return FindItem(name, type, index, &error) != nullptr;
}

ssize_t BMessage::FlattenedSize() const
{
	size_t size = kHeaderSize;
	for (const Field& field : fFields) {
		size += 2 + field.name.size() + 4 + 4;
		for (const std::string& item : field.items)
			size += 4 + item.size() + (field.type == B_STRING_TYPE ? 1 : 0);
	}
	return ssize_t(size);
}

status_t BMessage::Flatten(std::string* out) const
{
	if (out == nullptr)
		return B_BAD_VALUE;
	out->clear();
	out->reserve(size_t(FlattenedSize()));
	put_u32(*out, kMagic);
	out->append(bytes_of(kVersion));
	out->append(bytes_of(uint16(0)));
	put_u32(*out, what);
	put_u32(*out, uint32(fFields.size()));
	for (const Field& field : fFields) {
		if (field.name.size() > 0xffff)
			return B_NAME_TOO_LONG;
		out->append(bytes_of(uint16(field.name.size())));
		out->append(field.name);
		put_u32(*out, field.type);
		put_u32(*out, uint32(field.items.size()));
		bool isString = field.type == B_STRING_TYPE;
		for (const std::string& item : field.items) {
			put_u32(*out, uint32(item.size() + (isString ? 1 : 0)));
			out->append(item);
			if (isString)
				out->push_back('\0');
		}
	}
	return B_OK;
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	std::string flat;
	status_t status = Flatten(&flat);
	if (status != B_OK)
		return status;
	if (buffer == nullptr || size < ssize_t(flat.size()))
		return B_BAD_VALUE;
	memcpy(buffer, flat.data(), flat.size());
	return B_OK;
}

status_t BMessage::Unflatten(const char* data, ssize_t size)
{
	if (data == nullptr || size < 0)
		return B_BAD_VALUE;
	Reader reader(data, size_t(size));
	uint32 magic, newWhat, fieldCount;
	uint16 version, flags;
	if (!reader.Read(&magic) || magic != kMagic || !reader.Read(&version) || !reader.Read(&flags)
		|| !reader.Read(&newWhat) || !reader.Read(&fieldCount))
		return B_NOT_A_MESSAGE;
	if (version != kVersion || flags != 0)
		return B_BAD_DATA;
	std::vector<Field> fields;
	// Counts come from the data; every field and item consumes bytes, so the loops are bounded
	// by the data's size, and nothing is reserved on a count's word.
	for (uint32 i = 0; i < fieldCount; i++) {
		uint16 nameLength;
		Field field;
		uint32 itemCount;
		if (!reader.Read(&nameLength) || !reader.ReadBytes(nameLength, &field.name)
			|| !reader.Read(&field.type) || !reader.Read(&itemCount))
			return B_BAD_DATA;
		if (field.name.empty() || field.name.find('\0') != std::string::npos || itemCount == 0)
			return B_BAD_DATA;
		for (const Field& other : fields) {
			if (other.name == field.name)
				return B_BAD_DATA;
		}
		for (uint32 j = 0; j < itemCount; j++) {
			uint32 itemSize;
			std::string item;
			if (!reader.Read(&itemSize) || !reader.ReadBytes(itemSize, &item))
				return B_BAD_DATA;
			if (field.type == B_STRING_TYPE) {
				if (item.empty() || item.back() != '\0')
					return B_BAD_DATA;
				item.pop_back();
				if (item.find('\0') != std::string::npos)
					return B_BAD_DATA;
			} else if (!valid_item(field.type, item)) {
				return B_BAD_DATA;
			}
			field.items.push_back(std::move(item));
		}
		fields.push_back(std::move(field));
	}
	if (reader.Left() != 0)
		return B_BAD_DATA;
	what = newWhat;
	fFields = std::move(fields);
	return B_OK;
}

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

status_t BMessage::SendReply(BMessage* reply, BHandler*)
{
	if (reply == nullptr)
		return B_BAD_VALUE;
	if (!fDelivery)
		return B_BAD_REPLY;
	BMessenger replyTo;
	{
		std::lock_guard lock(fDelivery->mutex);
		if (fDelivery->replied)
			return B_DUPLICATE_REPLY;
		if (fDelivery->waiting) {
			fDelivery->reply = *reply;
			fDelivery->reply.SetIsReply(true);
			fDelivery->replied = true;
			fDelivery->changed.notify_all();
			return B_OK;
		}
		replyTo = fDelivery->replyTo;
		fDelivery->replied = true;
	}
	if (!replyTo.IsValid())
		return B_BAD_REPLY;
	BMessage copy(*reply);
	copy.SetIsReply(true);
	return replyTo.SendMessage(&copy);
}

BMessenger BMessage::ReturnAddress() const
{
	if (!fDelivery)
		return BMessenger();
	std::lock_guard lock(fDelivery->mutex);
	return fDelivery->replyTo;
}

void BMessage::PrintToStream() const
{
	printf("BMessage('%s') {\n", FourCCString(what).c_str());
	for (const Field& field : fFields) {
		for (size_t i = 0; i < field.items.size(); i++) {
			printf("        %s[%zu], type = '%s': ", field.name.c_str(), i,
				FourCCString(field.type).c_str());
			const std::string& item = field.items[i];
			int32 i32;
			if (field.type == B_STRING_TYPE)
				printf("\"%s\"\n", item.c_str());
			else if (field.type == B_INT32_TYPE && value_of(&item, &i32))
				printf("%d\n", i32);
			else if (field.type == B_BOOL_TYPE)
				printf("%s\n", item[0] ? "true" : "false");
			else if (field.type == B_REF_TYPE) {
				entry_ref ref;
				unflatten_ref(item, &ref);
				printf("%s\n", ref.Path().c_str());
			} else
				printf("%zu bytes\n", item.size());
		}
	}
	printf("}\n");
}
