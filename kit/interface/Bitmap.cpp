/*
 * Holds an image's pixels in memory and tracks whether the display server has them in their
 * present state. The constructor fixes the row layout and allocates the bits, and the other
 * methods check the status it leaves before they touch pixels. For uploads, NeedsUpload() compares
 * a hash of the bits with the one MarkUploaded() last stored, so direct writes through Bits() are
 * noticed without any call to announce them.
 */
#include "kit/interface/Bitmap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "kit/interface/ServerProtocol.h"

namespace {

std::atomic<int32> gNextToken{1};

// Gives 0 for a colour space without a case here, which makes the constructor refuse the bitmap.
int32 bytes_per_pixel(color_space space)
{
	switch (space) {
		case B_CMAP8:
		case B_GRAY8:
			return 1;
		case B_RGB32:
		case B_RGBA32:
			return 4;
		default:
			return 0;
	}
}

// Images larger than this are refused rather than allocated.
constexpr int64 kMaxPixels = int64(16384) * 16384;

}

BBitmap::BBitmap(BRect bounds, color_space space, bool, bool)
	: fBounds(bounds), fSpace(space), fToken(gNextToken++)
{
	int32 bpp = bytes_per_pixel(space);
	// Bounds include both edges: 0 to 31 has a Width() of 31 but holds 32 pixels.
	int64 width = int64(std::floor(bounds.Width())) + 1;
	int64 height = int64(std::floor(bounds.Height())) + 1;
	if (bpp == 0 || !bounds.IsValid() || width <= 0 || height <= 0 || width * height > kMaxPixels) {
		fStatus = B_BAD_VALUE;
		return;
	}
	// Rounds the row up to a multiple of four bytes: 5 pixels of B_GRAY8 take (5 + 3) / 4 * 4 = 8
	// bytes.
	fBytesPerRow = int32((width * bpp + 3) / 4 * 4);
	fBits.assign(size_t(fBytesPerRow * height), 0);
	fStatus = B_OK;
}

// The copy gets its own token and starts as not uploaded, so its pixels are sent separately and
// destroying either bitmap leaves the other's token alone.
BBitmap::BBitmap(const BBitmap& other)
	: fBounds(other.fBounds), fSpace(other.fSpace), fBytesPerRow(other.fBytesPerRow),
	  fBits(other.fBits), fStatus(other.fStatus), fToken(gNextToken++)
{
}

BBitmap::~BBitmap()
{
	if (fUploaded.load())
		kit::server_link()->Send(kit::ReleaseBitmap{fToken});
}

int32 BBitmap::Width() const
{
	return fStatus == B_OK ? int32(std::floor(fBounds.Width())) + 1 : 0;
}

int32 BBitmap::Height() const
{
	return fStatus == B_OK ? int32(std::floor(fBounds.Height())) + 1 : 0;
}

void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space space)
{
	if (fStatus != B_OK || data == nullptr || length <= 0 || offset < 0 || offset >= BitsLength())
		return;
	const auto* source = static_cast<const uint8*>(data);
	if (space == fSpace || (fSpace != B_CMAP8 && space != B_CMAP8 && bytes_per_pixel(space) == 4)) {
		// Data running past the end of the bits is cut off, not refused.
		int32 count = std::min(length, BitsLength() - offset);
		memcpy(fBits.data() + offset, source, size_t(count));
		return;
	}
	if (space == B_CMAP8 && bytes_per_pixel(fSpace) == 4) {
		// One source byte per destination pixel, rows packed as the bitmap's rows are.
		int32 width = Width();
		// The offset counts destination bytes, not source bytes: with a width of 10, offset 48 is
		// pixel 12, which is row 1, column 2.
		int32 pixel = offset / 4;
		for (int32 i = 0; i < length; i++, pixel++) {
			int32 y = pixel / width;
			int32 x = pixel % width;
			if (y >= Height())
				break;
			rgb_color c = kit::palette_color(source[i]);
			uint8* p = fBits.data() + y * fBytesPerRow + x * 4;
			p[0] = c.blue;
			p[1] = c.green;
			p[2] = c.red;
			p[3] = c.alpha;
		}
	}
}

rgb_color BBitmap::ColorAt(int32 x, int32 y) const
{
	if (fStatus != B_OK || x < 0 || y < 0 || x >= Width() || y >= Height())
		return B_TRANSPARENT_COLOR;
	const uint8* p = fBits.data() + y * fBytesPerRow;
	switch (fSpace) {
		case B_CMAP8:
			return kit::palette_color(p[x]);
		case B_GRAY8:
			return make_color(p[x], p[x], p[x]);
		case B_RGB32:
			return make_color(p[x * 4 + 2], p[x * 4 + 1], p[x * 4], 255);
		case B_RGBA32:
			return make_color(p[x * 4 + 2], p[x * 4 + 1], p[x * 4], p[x * 4 + 3]);
		default:
			return B_TRANSPARENT_COLOR;
	}
}

uint64 BBitmap::ContentHash() const
{
	// FNV-1a; the bits of a toolbar picture hash in about a microsecond.
	uint64 hash = 1469598103934665603ull;
	for (uint8 byte : fBits) {
		hash ^= byte;
		hash *= 1099511628211ull;
	}
	return hash | 1;  // never 0, which means "never uploaded"
}

bool BBitmap::NeedsUpload(uint64* hash) const
{
	*hash = ContentHash();
	return !fUploaded.load() || fUploadedHash.load() != *hash;
}

void BBitmap::MarkUploaded(uint64 hash) const
{
	// The hash goes in before the flag, so a thread that sees the flag set also finds a stored
	// hash.
	fUploadedHash.store(hash);
	fUploaded.store(true);
}
