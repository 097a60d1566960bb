/*
 * Turns codes into other codes or readable text, and reads the monotonic clock. The two status
 * functions chain: ENOENT becomes B_ENTRY_NOT_FOUND, which reads "No such file or directory".
 * Values without an entry get a general answer instead of failing, and no function here keeps
 * state between calls.
 */
#include "kit/support/SupportDefs.h"

#include <cerrno>
#include <cstring>
#include <ctime>

std::string FourCCString(uint32 code)
{
	// Starts as four dots, so the loop needs to write just the printable bytes.
	std::string text(4, '.');
	for (int i = 0; i < 4; i++) {
		// Shifts by 24, 16, 8 and 0 take the most significant byte first: 0x696e6c73 yields 'i',
		// 'n', 'l', 's'.
		char c = char((code >> (24 - 8 * i)) & 0xff);
		// Bytes from 0x80 up stay dots whether char is signed or not: as negative values they fail
		// the first test, as positive ones the second.
		if (c >= 0x20 && c < 0x7f)
			text[i] = c;
	}
	return text;
}

status_t status_from_errno(int error)
{
	switch (error) {
		case 0: return B_OK;
		case ENOMEM: return B_NO_MEMORY;
		case EIO: return B_IO_ERROR;
		// Several errno values can share a status, so the mapping can't be reversed.
		case EACCES: case EPERM: return B_PERMISSION_DENIED;
		case EINVAL: return B_BAD_VALUE;
		case ENOENT: return B_ENTRY_NOT_FOUND;
		case EEXIST: return B_FILE_EXISTS;
		case ENAMETOOLONG: return B_NAME_TOO_LONG;
		case ENOTDIR: return B_NOT_A_DIRECTORY;
		case ENOTEMPTY: return B_DIRECTORY_NOT_EMPTY;
		case ENOSPC: case EDQUOT: return B_DEVICE_FULL;
		case EROFS: return B_READ_ONLY_DEVICE;
		case EISDIR: return B_IS_A_DIRECTORY;
		case ELOOP: return B_LINK_LIMIT;
		case EPIPE: return B_BUSTED_PIPE;
		case EINTR: return B_INTERRUPTED;
		// Linux gives EWOULDBLOCK the same value, so this case covers it as well.
		case EAGAIN: return B_WOULD_BLOCK;
		case ETIMEDOUT: return B_TIMED_OUT;
		case EBUSY: return B_BUSY;
		case ENOTSUP: return B_UNSUPPORTED;
		default: return B_ERROR;
	}
}

const char* strerror_status(status_t status)
{
	// The texts are literals: callers may keep the pointer and must not free it. B_NO_ERROR equals
	// B_OK and would be a duplicate case label.
	switch (status) {
		case B_OK: return "No error";
		case B_ERROR: return "General error";
		case B_NO_MEMORY: return "Out of memory";
		case B_IO_ERROR: return "I/O error";
		case B_PERMISSION_DENIED: return "Permission denied";
		case B_BAD_INDEX: return "Index not in range for the data set";
		case B_BAD_TYPE: return "Bad argument type passed to function";
		case B_BAD_VALUE: return "Invalid argument";
		case B_MISMATCHED_VALUES: return "Mismatched values passed to function";
		case B_NAME_NOT_FOUND: return "Name not found";
		case B_NAME_IN_USE: return "Name in use";
		case B_TIMED_OUT: return "Operation timed out";
		case B_INTERRUPTED: return "Interrupted system call";
		case B_WOULD_BLOCK: return "Operation would block";
		case B_CANCELED: return "Operation canceled";
		case B_NO_INIT: return "Initialization failed";
		case B_BUSY: return "Device/File/Resource busy";
		case B_NOT_ALLOWED: return "Operation not allowed";
		case B_BAD_DATA: return "Bad data";
		case B_BAD_THREAD_ID: return "No such thread";
		case B_BAD_THREAD_STATE: return "Thread is inappropriate state";
		case B_BAD_SEM_ID: return "Bad semaphore ID";
		case B_NO_MORE_THREADS: return "No more threads";
		case B_BAD_HANDLER: return "Invalid or missing handler";
		case B_NO_REPLY: return "No reply";
		case B_BAD_REPLY: return "Bad reply";
		case B_NOT_A_MESSAGE: return "Data is not a message";
		case B_ENTRY_NOT_FOUND: return "No such file or directory";
		case B_FILE_EXISTS: return "File or directory already exists";
		case B_NAME_TOO_LONG: return "File name too long";
		case B_NOT_A_DIRECTORY: return "Not a directory";
		case B_DIRECTORY_NOT_EMPTY: return "Directory not empty";
		case B_DEVICE_FULL: return "No space left on device";
		case B_READ_ONLY_DEVICE: return "Read-only file system";
		case B_IS_A_DIRECTORY: return "Is a directory";
		case B_LINK_LIMIT: return "Too many symbolic links";
		case B_BUSTED_PIPE: return "Broken pipe";
		case B_LAUNCH_FAILED: return "Launching application failed";
		case B_ALREADY_RUNNING: return "Already running";
		default: return "Unknown error";
	}
}

bigtime_t system_time()
{
	timespec now;
	// Setting the wall clock doesn't move this one, so deadlines built on it hold.
	clock_gettime(CLOCK_MONOTONIC, &now);
	// Widened before multiplying to keep the product in 64 bits. Nanoseconds are cut, not rounded:
	// 2 s and 1999 ns give 2000001.
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
