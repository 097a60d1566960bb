/*
 * Keeps the bytes in an anonymous mapping that is made on the first write and held until the
 * buffer is destroyed or replaced by a move. Wiping empties the buffer but keeps its page for the
 * next secret. Release is the one way a page goes back, which keeps the wipe, the hook and the
 * page count together.
 */
#include "kit/support/SecretBuffer.h"

#include <atomic>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::atomic<SecretBuffer::ReleaseHook> gReleaseHook{nullptr};
std::atomic<size_t> gLivePages{0};

// The system's page size, doubled until kCapacity fits. Reserve and Release both take their length
// from here, since the unmapping must cover what was mapped.
size_t PageLength()
{
	long page = sysconf(_SC_PAGESIZE);
	size_t length = page > 0 ? size_t(page) : 4096;
	while (length < SecretBuffer::kCapacity)
		length *= 2;
	return length;
}

// A wipe the compiler may not drop because the memory is freed next.
void Zero(char* data, size_t size)
{
	explicit_bzero(data, size);
}

}

SecretBuffer::~SecretBuffer()
{
	Release();
}

SecretBuffer::SecretBuffer(SecretBuffer&& other) noexcept
	: fData(other.fData), fSize(other.fSize)
{
	// The page now belongs to this buffer; if other kept the pointer, both destructors would
	// release it.
	other.fData = nullptr;
	other.fSize = 0;
}

SecretBuffer& SecretBuffer::operator=(SecretBuffer&& other) noexcept
{
	if (this != &other) {
		Release();
		fData = other.fData;
		fSize = other.fSize;
		other.fData = nullptr;
		other.fSize = 0;
	}
	return *this;
}

bool SecretBuffer::Reserve()
{
	if (fData != nullptr)
		return true;
	size_t length = PageLength();
	void* page = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
		-1, 0);
	if (page == MAP_FAILED)
		return false;
	// Best effort: a user's locked-memory limit may refuse, and the secret is kept anyway.
	mlock(page, length);
	madvise(page, length, MADV_DONTDUMP);
	// After a fork the child finds zeroes here, not the secret.
	madvise(page, length, MADV_WIPEONFORK);
	fData = static_cast<char*>(page);
	gLivePages++;
	return true;
}

void SecretBuffer::Release()
{
	if (fData == nullptr)
		return;
	size_t length = PageLength();
	// The order matters: wiped first so that the hook sees zeroes, then the hook while the page is
	// still mapped, and the unmapping last.
	Zero(fData, length);
	if (ReleaseHook hook = gReleaseHook.load())
		hook(fData, length);
	munlock(fData, length);
	munmap(fData, length);
	fData = nullptr;
	fSize = 0;
	gLivePages--;
}

bool SecretBuffer::Assign(const char* data, size_t size)
{
	// Clears the tail of a longer old secret and leaves the buffer empty on each failure below.
	// data must not point into this buffer, as its bytes are gone before the copy.
	Wipe();
	if (size == 0)
		return true;
	if (size > kCapacity || data == nullptr || !Reserve())
		return false;
	memcpy(fData, data, size);
	fSize = size;
	return true;
}

bool SecretBuffer::Append(char c)
{
	if (fSize >= kCapacity || !Reserve())
		return false;
	fData[fSize++] = c;
	return true;
}

void SecretBuffer::Truncate(size_t size)
{
	if (size >= fSize)
		return;
	Zero(fData + size, fSize - size);
	fSize = size;
}

void SecretBuffer::Wipe()
{
	if (fData != nullptr)
		Zero(fData, kCapacity);
	fSize = 0;
}

bool SecretBuffer::Equals(const SecretBuffer& other) const
{
	// Differences are gathered rather than returned at once, so the loop runs over the whole
	// shorter length.
	unsigned char difference = fSize == other.fSize ? 0 : 1;
	size_t size = fSize < other.fSize ? fSize : other.fSize;
	for (size_t i = 0; i < size; i++)
		difference |= (unsigned char)(fData[i] ^ other.fData[i]);
	return difference == 0;
}

void SecretBuffer::SetReleaseHook(ReleaseHook hook)
{
	gReleaseHook = hook;
}

size_t SecretBuffer::LivePages()
{
	return gLivePages;
}
