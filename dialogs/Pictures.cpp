#include "dialogs/Pictures.h"

#include "kit/interface/Bitmap.h"

BBitmap* MakePicture(const uint8* pixels, int32 width, int32 height)
{
	auto* bitmap = new BBitmap(BRect(0, 0, float(width - 1), float(height - 1)), B_CMAP8);
	// Row by row: a bitmap's rows are padded to four bytes.
	for (int32 y = 0; y < height; y++)
		bitmap->SetBits(pixels + y * width, width, y * bitmap->BytesPerRow(), B_CMAP8);
	return bitmap;
}
