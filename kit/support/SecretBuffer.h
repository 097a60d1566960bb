#pragma once
// A secret (a password) in memory of its own: a page locked out of swap and left out of core
// dumps, wiped whenever the secret changes and before the page is given back. It can be
// moved, never copied, and nothing in it prints or converts it to a string, so that a secret
// reaches only where it is handed on purpose (a child's terminal). Not locked: one thread at
// a time, as for any value.

#include <cstddef>

class SecretBuffer final {
public:
	// The longest secret kept; zip and unzip read at most 80 characters of a password.
	static constexpr size_t kCapacity = 1024;

	SecretBuffer() = default;
	~SecretBuffer();
	SecretBuffer(SecretBuffer&& other) noexcept;
	SecretBuffer& operator=(SecretBuffer&& other) noexcept;
	SecretBuffer(const SecretBuffer&) = delete;
	SecretBuffer& operator=(const SecretBuffer&) = delete;

	// Replaces the secret; false (and the secret emptied) when it is longer than kCapacity
	// or no memory could be had for it.
	bool Assign(const char* data, size_t size);
	bool Assign(const SecretBuffer& other) { return Assign(other.Data(), other.Size()); }
	// One more character at the end; false when full.
	bool Append(char c);
	// Keeps the first size bytes; those after are overwritten with zeroes.
	void Truncate(size_t size);
	// Empties it; the bytes it held are overwritten with zeroes.
	void Wipe();

	// The secret's bytes (not terminated), or null when it never held any.
	const char* Data() const { return fData; }
	size_t Size() const { return fSize; }
	bool IsEmpty() const { return fSize == 0; }
	// Compares in a time that does not depend on where the two differ.
	bool Equals(const SecretBuffer& other) const;

	// For tests: called with a buffer's page (and its length) just before the page is given
	// back, when the page must hold only zeroes.
	using ReleaseHook = void (*)(const char* page, size_t length);
	static void SetReleaseHook(ReleaseHook hook);
	// How many buffers hold a page now.
	static size_t LivePages();

private:
	bool Reserve();
	void Release();

	char* fData = nullptr;
	size_t fSize = 0;
};
