#pragma once
// Basic types, status codes and four-character codes shared by the whole kit.

#include <cstdint>
#include <string>

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using status_t = int32;
using bigtime_t = int64;
using type_code = uint32;
using thread_id = int32;
using sem_id = int32;
using dev_t_ = uint64;

enum : status_t {
	B_OK = 0,
	B_NO_ERROR = 0,
	B_ERROR = -1,
	B_GENERAL_ERROR_BASE = INT32_MIN,
	B_NO_MEMORY = B_GENERAL_ERROR_BASE,
	B_IO_ERROR,
	B_PERMISSION_DENIED,
	B_BAD_INDEX,
	B_BAD_TYPE,
	B_BAD_VALUE,
	B_MISMATCHED_VALUES,
	B_NAME_NOT_FOUND,
	B_NAME_IN_USE,
	B_TIMED_OUT,
	B_INTERRUPTED,
	B_WOULD_BLOCK,
	B_CANCELED,
	B_NO_INIT,
	B_BUSY,
	B_NOT_ALLOWED,
	B_BAD_DATA,
	B_DONT_DO_THAT,
	B_UNSUPPORTED,
	B_BAD_THREAD_ID = B_GENERAL_ERROR_BASE + 0x1000,
	B_BAD_THREAD_STATE,
	B_BAD_SEM_ID,
	B_BAD_PORT_ID,
	B_BAD_TEAM_ID,
	B_NO_MORE_THREADS,
	B_BAD_HANDLER = B_GENERAL_ERROR_BASE + 0x2000,
	B_DUPLICATE_REPLY,
	B_NO_REPLY,
	B_MESSAGE_TO_SELF,
	B_BAD_REPLY,
	B_NOT_A_MESSAGE,
	B_FILE_ERROR = B_GENERAL_ERROR_BASE + 0x6000,
	B_FILE_NOT_FOUND,
	B_FILE_EXISTS,
	B_ENTRY_NOT_FOUND,
	B_NAME_TOO_LONG,
	B_NOT_A_DIRECTORY,
	B_DIRECTORY_NOT_EMPTY,
	B_DEVICE_FULL,
	B_READ_ONLY_DEVICE,
	B_IS_A_DIRECTORY,
	B_LINK_LIMIT,
	B_BUSTED_PIPE,
	B_LAUNCH_FAILED = B_GENERAL_ERROR_BASE + 0x7000,
	B_ALREADY_RUNNING,
	B_LAUNCH_FAILED_APP_NOT_FOUND,
};

const bigtime_t B_INFINITE_TIMEOUT = INT64_MAX;

// A four-character code: the first character is the most significant byte,
// so 'inls' == FourCC("inls") == 1768844403.
constexpr uint32 FourCC(const char (&code)[5])
{
	return (uint32(uint8(code[0])) << 24) | (uint32(uint8(code[1])) << 16)
		| (uint32(uint8(code[2])) << 8) | uint32(uint8(code[3]));
}

// The four characters of a code, printable ones as they are, others as '.'.
std::string FourCCString(uint32 code);

// Maps an errno value to a status code, and a status code to a readable text.
status_t status_from_errno(int error);
const char* strerror_status(status_t status);

// Microseconds since an arbitrary fixed point (the monotonic clock).
bigtime_t system_time();
