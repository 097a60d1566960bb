#pragma once
// A file descriptor owned by one scope: closed when it goes, also when a killed thread
// unwinds through it.

#include <unistd.h>
#include <utility>

namespace kit {

class Descriptor {
public:
	explicit Descriptor(int fd = -1) : fFd(fd) {}
	~Descriptor() { Reset(); }
	Descriptor(const Descriptor&) = delete;
	Descriptor& operator=(const Descriptor&) = delete;

	int Get() const { return fFd; }
	// Gives the descriptor up, unclosed.
	int Release() { return std::exchange(fFd, -1); }
	// Closes the one held and holds fd instead.
	void Reset(int fd = -1)
	{
		if (fFd >= 0)
			close(fFd);
		fFd = fd;
	}
	// Closes now, so that a late write error is seen: close's answer.
	int Close() { return close(Release()); }

private:
	int fFd;
};

}
