// The program's pictures: their sizes, their transparent edges, and the frames of an
// animation set, which must cover the same pixels and differ only in colour.

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "dialogs/Pictures.h"
#include "kit/interface/Bitmap.h"

namespace {

// The pointer carries no length, so the tests pair it with a count of their own.
struct Picture {
	const char* name;
	const uint8* pixels;
	int32 size;
};

const Picture kToolbar[] = {
	{"Create", Create_LData, kCreate_LDataWidth}, {"Abrir", Abrir_LData, kAbrir_LDataWidth},
	{"Add", Add_LData, kAdd_LDataWidth}, {"Extract", Extract_LData, kExtract_LDataWidth},
	{"Cerrar", Cerrar_LData, kCerrar_LDataWidth}, {"Mostrar", Mostrar_LData, kMostrar_LDataWidth},
};

// Counts the pixels that are not 255, the value these tests take for transparent; count bytes must
// be readable.
int Opaque(const uint8* pixels, int32 count)
{
	int opaque = 0;
	for (int32 i = 0; i < count; i++)
		opaque += pixels[i] != 255;
	return opaque;
}

}

TEST(Pictures, ToolbarPicturesAreSquareWithATransparentCorner)
{
	// Holds whole pixel arrays, so two toolbar entries showing the same picture would leave fewer
	// than six.
	std::set<std::vector<uint8>> distinct;
	for (const Picture& picture : kToolbar) {
		SCOPED_TRACE(picture.name);
		EXPECT_EQ(picture.size, 32);
		EXPECT_EQ(picture.pixels[0], 255);
		int opaque = Opaque(picture.pixels, 1024);
		EXPECT_GT(opaque, 250);   // something to see
		EXPECT_LT(opaque, 900);   // and a shape, not a square
		distinct.insert(std::vector<uint8>(picture.pixels, picture.pixels + 1024));
	}
	EXPECT_EQ(distinct.size(), 6u);
}

TEST(Pictures, RowIconsAreSixteenSquare)
{
	EXPECT_EQ(kFolder_MDataWidth, 16);
	EXPECT_EQ(kFolder_MDataHeight, 16);
	EXPECT_EQ(kGenfile_MDataWidth, 16);
	EXPECT_EQ(sizeof Genfile_MData, 256u);
	EXPECT_GT(Opaque(Folder_MData, 256), 120);
	EXPECT_GT(Opaque(Genfile_MData, 256), 120);
	EXPECT_EQ(Genfile_MData[0], 255);
	// Rows are 16 wide, so index 15 is the last pixel of the first row, the top right corner.
	EXPECT_EQ(Folder_MData[15], 255);
}

TEST(Pictures, EachAnimationSetCoversTheSamePixelsInChangingColours)
{
	for (const auto* set : {&kExtractingFrames, &kAddingFrames}) {
		std::set<std::vector<uint8>> distinct;
		for (const uint8* frame : *set) {
			// Frame 0 is the yardstick: each pixel must be 255 in both frames or in neither, so
			// the colours may differ but the outline may not.
			for (int32 i = 0; i < 1024; i++)
				ASSERT_EQ(frame[i] == 255, (*set)[0][i] == 255) << "pixel " << i;
			distinct.insert(std::vector<uint8>(frame, frame + 1024));
		}
		EXPECT_EQ(distinct.size(), 6u);
		EXPECT_GT(Opaque((*set)[0], 1024), 300);
	}
	// The two sets show different things.
	EXPECT_NE(std::vector<uint8>(frame0, frame0 + 1024), std::vector<uint8>(Add1, Add1 + 1024));
}

TEST(Pictures, MakePictureKeepsEveryRow)
{
	BBitmap* bitmap = MakePicture(Folder_MData, 16, 16);
	EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 15, 15));
	EXPECT_EQ(bitmap->ColorSpace(), B_CMAP8);
	// The bitmap is indexed by its own BytesPerRow, which may be more than 16, while the source
	// rows are packed. For x 3 and y 2 the source index is 35.
	for (int32 y = 0; y < 16; y++) {
		for (int32 x = 0; x < 16; x++)
			ASSERT_EQ(static_cast<const uint8*>(bitmap->Bits())[y * bitmap->BytesPerRow() + x],
				Folder_MData[y * 16 + x]);
	}
	// MakePicture leaves the bitmap to its caller, who deletes it.
	delete bitmap;
}
