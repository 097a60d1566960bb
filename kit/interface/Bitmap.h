#pragma once
// An image in memory: B_CMAP8 (palette indices), B_RGB32/B_RGBA32 or B_GRAY8, rows top to
// bottom, each row padded to four bytes. The bits are the owner's to change at any time;
// a view that draws the bitmap sends its pixels to the display server once, and again only
// when they have changed since. Owned by whoever created it; any thread may read it.

#include <atomic>
#include <vector>

#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Rect.h"

class BBitmap {
public:
	BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
		bool needsContiguous = false);
	BBitmap(const BBitmap& other);
	BBitmap& operator=(const BBitmap&) = delete;
	~BBitmap();

	status_t InitCheck() const { return fStatus; }
	bool IsValid() const { return fStatus == B_OK; }

	BRect Bounds() const { return fBounds; }
	color_space ColorSpace() const { return fSpace; }
	void* Bits() { return fBits.data(); }
	const void* Bits() const { return fBits.data(); }
	int32 BitsLength() const { return int32(fBits.size()); }
	int32 BytesPerRow() const { return fBytesPerRow; }
	int32 Width() const;   // pixels
	int32 Height() const;  // pixels

	// Copies length bytes of data in the given colour space into the bits at offset.
	// B_CMAP8 data into a 32-bit bitmap is converted through the system palette.
	void SetBits(const void* data, int32 length, int32 offset, color_space space);

	// The colour of a pixel, converted through the palette for B_CMAP8.
	rgb_color ColorAt(int32 x, int32 y) const;

	// Kit internals: the id by which the display server knows the pixels, and whether it
	// already has them as they are now.
	int32 ServerToken() const { return fToken; }
	uint64 ContentHash() const;
	bool NeedsUpload(uint64* hash) const;
	void MarkUploaded(uint64 hash) const;

private:
	BRect fBounds;
	color_space fSpace;
	int32 fBytesPerRow = 0;
	std::vector<uint8> fBits;
	status_t fStatus = B_NO_INIT;
	int32 fToken;
	mutable std::atomic<uint64> fUploadedHash{0};
	mutable std::atomic<bool> fUploaded{false};
};
