#pragma once
// A command code with named, typed fields; a name may hold several items of its type.
//
// Flattened form (little-endian, version 1):
//   u32 magic 'VKM1', u16 version, u16 flags (0), u32 what, u32 field count, then per field:
//   u16 name length, name bytes (no NUL), u32 type, u32 item count, then per item:
//   u32 size and the item's bytes. Strings include their terminating NUL; int32 and bool are
//   4 and 1 bytes; pointers 8; entry_refs u64 device, u64 directory, u32 length + name,
//   u32 length + directory path; nested messages are themselves flattened.
// Unflatten checks every length against the data and refuses malformed input.

#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

#include "kit/app/AppDefs.h"
#include "kit/app/MessageFields.h"
#include "kit/storage/EntryRef.h"
#include "kit/support/Point.h"
#include "kit/support/Rect.h"
#include "kit/support/String.h"
#include "kit/support/TypeConstants.h"

class BMessenger;
class BHandler;
namespace kit { struct MessageDelivery; }

class BMessage {
public:
	uint32 what = 0;

	BMessage() = default;
	explicit BMessage(uint32 what) : what(what) {}
	// A copy holds exactly what the fields hold; moving costs nothing.
	BMessage(const BMessage& other);
	BMessage& operator=(const BMessage& other);
	// Moving takes the fields, never the delivery state of a message in flight.
	BMessage(BMessage&& other) noexcept : what(other.what), fFields(std::move(other.fFields)) {}
	BMessage& operator=(BMessage&& other) noexcept
	{
		what = other.what;
		fFields = std::move(other.fFields);
		return *this;
	}
	virtual ~BMessage();

	// Fields.
	status_t AddString(const char* name, const char* string);
	status_t AddString(const char* name, const BString& string) { return AddString(name, string.String()); }
	status_t AddInt8(const char* name, int8 value);
	status_t AddInt16(const char* name, int16 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddBool(const char* name, bool value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	status_t AddPoint(const char* name, BPoint point);
	status_t AddRect(const char* name, BRect rect);
	status_t AddPointer(const char* name, const void* pointer);
	status_t AddRef(const char* name, const entry_ref* ref);
	status_t AddMessage(const char* name, const BMessage* message);
	status_t AddMessenger(const char* name, const BMessenger& messenger);
	status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
		bool isFixedSize = true, int32 count = 1);
	// As AddString for each name and text in turn, each text ending at its first NUL if it
	// holds one, without the texts' copies a C string would need: the way to build a
	// message of many short strings, as a listing does a million times.
	status_t AddStrings(const char* const* names, const std::string_view* texts, int32 count);

	status_t FindString(const char* name, const char** string) const { return FindString(name, 0, string); }
	status_t FindString(const char* name, int32 index, const char** string) const;
	status_t FindString(const char* name, BString* string) const { return FindString(name, 0, string); }
	status_t FindString(const char* name, int32 index, BString* string) const;
	status_t FindInt8(const char* name, int8* value) const { return FindInt8(name, 0, value); }
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindInt16(const char* name, int16* value) const { return FindInt16(name, 0, value); }
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	status_t FindInt32(const char* name, int32* value) const { return FindInt32(name, 0, value); }
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindInt64(const char* name, int64* value) const { return FindInt64(name, 0, value); }
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindBool(const char* name, bool* value) const { return FindBool(name, 0, value); }
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindFloat(const char* name, float* value) const { return FindFloat(name, 0, value); }
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindDouble(const char* name, double* value) const { return FindDouble(name, 0, value); }
	status_t FindDouble(const char* name, int32 index, double* value) const;
	status_t FindPoint(const char* name, BPoint* point) const { return FindPoint(name, 0, point); }
	status_t FindPoint(const char* name, int32 index, BPoint* point) const;
	status_t FindRect(const char* name, BRect* rect) const { return FindRect(name, 0, rect); }
	status_t FindRect(const char* name, int32 index, BRect* rect) const;
	status_t FindPointer(const char* name, void** pointer) const { return FindPointer(name, 0, pointer); }
	status_t FindPointer(const char* name, int32 index, void** pointer) const;
	status_t FindRef(const char* name, entry_ref* ref) const { return FindRef(name, 0, ref); }
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	status_t FindMessage(const char* name, BMessage* message) const { return FindMessage(name, 0, message); }
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;
	status_t FindMessenger(const char* name, BMessenger* messenger) const;
	status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const
	{
		return FindData(name, type, 0, data, numBytes);
	}
	status_t FindData(const char* name, type_code type, int32 index, const void** data,
		ssize_t* numBytes) const;

	// Convenience readers with a default.
	const char* GetString(const char* name, const char* defaultValue = nullptr) const;
	int32 GetInt32(const char* name, int32 defaultValue) const;
	int64 GetInt64(const char* name, int64 defaultValue) const;
	bool GetBool(const char* name, bool defaultValue = false) const;
	void* GetPointer(const char* name, void* defaultValue = nullptr) const;

	status_t ReplaceString(const char* name, const char* string) { return ReplaceString(name, 0, string); }
	status_t ReplaceString(const char* name, int32 index, const char* string);
	status_t ReplaceString(const char* name, const BString& string) { return ReplaceString(name, 0, string.String()); }
	status_t ReplaceInt32(const char* name, int32 value) { return ReplaceInt32(name, 0, value); }
	status_t ReplaceInt32(const char* name, int32 index, int32 value);
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceBool(const char* name, bool value) { return ReplaceBool(name, 0, value); }
	status_t ReplaceBool(const char* name, int32 index, bool value);
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplacePointer(const char* name, const void* pointer);
	status_t ReplaceRef(const char* name, const entry_ref* ref) { return ReplaceRef(name, 0, ref); }
	status_t ReplaceRef(const char* name, int32 index, const entry_ref* ref);
	status_t ReplaceMessage(const char* name, const BMessage* message);
	status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
		ssize_t numBytes);

	status_t RemoveName(const char* name);
	status_t RemoveData(const char* name, int32 index = 0);
	status_t MakeEmpty();

	// Field information. GetInfo by index walks the fields of one type (B_ANY_TYPE for all),
	// in the order they were added.
	status_t GetInfo(type_code typeRequested, int32 index, const char** nameFound,
		type_code* typeFound, int32* countFound = nullptr) const;
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = nullptr) const;
	int32 CountNames(type_code type) const;
	// The field at a position of the order they were added, with its first item in place
	// (valid while the message is unchanged); B_BAD_INDEX past the last. For a reader that
	// takes every field of a message in one walk, as a row of a listing is read. Every
	// pointer must be given.
	status_t FieldAt(int32 index, const char** name, type_code* type, const void** data,
		ssize_t* numBytes) const
	{
		if (index < 0 || index >= fFields.Count())
			return B_BAD_INDEX;
		size_t size = 0;
		*data = fFields.Item(index, 0, &size);
		*name = fFields.Name(index);
		*type = fFields.Type(index);
		*numBytes = ssize_t(size);
		return B_OK;
	}
	int32 CountFields() const { return fFields.Count(); }
	bool IsEmpty() const { return fFields.Count() == 0; }
	bool HasData(const char* name, type_code type, int32 index = 0) const;
	bool HasString(const char* name, int32 index = 0) const { return HasData(name, B_STRING_TYPE, index); }
	bool HasRef(const char* name, int32 index = 0) const { return HasData(name, B_REF_TYPE, index); }

	// Flattening.
	ssize_t FlattenedSize() const;
	status_t Flatten(char* buffer, ssize_t size) const;
	status_t Flatten(std::string* out) const;
	status_t Unflatten(const char* data, ssize_t size);

	// Replies. A message sent with a reply wanted can be answered once; a message destroyed
	// unanswered answers B_NO_REPLY.
	bool IsSourceWaiting() const;
	bool WasDelivered() const;
	bool IsReply() const { return fIsReply; }
	status_t SendReply(BMessage* reply, BHandler* replyTo = nullptr);
	status_t SendReply(uint32 command);
	BMessenger ReturnAddress() const;

	void PrintToStream() const;

	// Kit internals: delivery bookkeeping carried with a message through a queue. A
	// synchronous sender's record; an asynchronous one's reply address needs none.
	std::shared_ptr<kit::MessageDelivery>& Delivery() { return fDelivery; }
	void SetReplyAddress(int32 handlerToken, int32 looperToken)
	{
		fReplyHandlerToken = handlerToken;
		fReplyLooperToken = looperToken;
		fReplied = false;
	}
	int32 TargetToken() const { return fTargetToken; }
	void SetTargetToken(int32 token) { fTargetToken = token; }
	void SetIsReply(bool isReply) { fIsReply = isReply; }
	// Ends the message as destroying it would (a sender waiting for a reply gets B_NO_REPLY)
	// and empties it, keeping a small block for the next message to fill.
	void Recycle();
	// Gives back what the block holds beyond the fields when that is much, as a message
	// that a receiver may keep does when it is posted.
	void TrimFields();
	// Takes the code and fields of other, which keeps this message's block, emptied, to
	// be filled again (or its own, when this one has none): a sender that builds message
	// after message in one allocates nothing.
	void TakeFields(BMessage& other);

private:
	const char* FindItem(const char* name, type_code type, int32 index, size_t* size,
		status_t* error) const;
	int32 FindField(const char* name, type_code type, status_t* error) const;
	status_t AddItem(const char* name, type_code type, const void* data, size_t size);
	status_t ReplaceItem(const char* name, type_code type, int32 index, const void* data,
		size_t size);
	template <class T>
	status_t AddValue(const char* name, type_code type, T value) { return AddItem(name, type, &value, sizeof(T)); }
	template <class T>
	status_t ReplaceValue(const char* name, type_code type, int32 index, T value)
	{
		return ReplaceItem(name, type, index, &value, sizeof(T));
	}
	template <class T>
	status_t FindValue(const char* name, type_code type, int32 index, T* value) const;
	void EndDelivery();

	kit::MessageFields fFields;
	std::shared_ptr<kit::MessageDelivery> fDelivery;
	int32 fTargetToken = -1;
	int32 fReplyHandlerToken = -1;
	int32 fReplyLooperToken = -1;
	bool fReplied = false;
	bool fIsReply = false;
};

// Maximum nesting of messages in a flattened message.
const int kMaxMessageDepth = 32;
