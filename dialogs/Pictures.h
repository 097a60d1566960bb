#pragma once
// The program's pictures: tables of palette indices, one byte per pixel, rows top to bottom,
// 255 transparent (drawn as text in pictures/ and turned into tables by the build), and the
// bitmaps made from them.

#include "dialogs/pictures/Abrir.h"
#include "dialogs/pictures/Add.h"
#include "dialogs/pictures/Add1.h"
#include "dialogs/pictures/Add2.h"
#include "dialogs/pictures/Add3.h"
#include "dialogs/pictures/Add4.h"
#include "dialogs/pictures/Add5.h"
#include "dialogs/pictures/Add6.h"
#include "dialogs/pictures/Cerrar.h"
#include "dialogs/pictures/Create.h"
#include "dialogs/pictures/Extract.h"
#include "dialogs/pictures/Folder.h"
#include "dialogs/pictures/Genfile.h"
#include "dialogs/pictures/Locked.h"
#include "dialogs/pictures/LockedAes.h"
#include "dialogs/pictures/NameClash.h"
#include "dialogs/pictures/Mostrar.h"
#include "dialogs/pictures/VeskZip16.h"
#include "dialogs/pictures/VeskZip32.h"
#include "dialogs/pictures/frame0.h"
#include "dialogs/pictures/frame1.h"
#include "dialogs/pictures/frame2.h"
#include "dialogs/pictures/frame3.h"
#include "dialogs/pictures/frame4.h"
#include "dialogs/pictures/frame5.h"

class BBitmap;

// The toolbar's pictures and the animation's frames are 32 by 32, the row icons 16 by 16.
inline constexpr int32 kFrameSize = 32;
inline constexpr int32 kToolbarPictureSize = 32;

// The frames in the order the progress window adds them: the extracting set has frame2
// before frame1.
inline constexpr const uint8* kExtractingFrames[6] = {frame0, frame2, frame1, frame3, frame4, frame5};
inline constexpr const uint8* kAddingFrames[6] = {Add1, Add2, Add3, Add4, Add5, Add6};

// A new colour-mapped bitmap of the picture; the caller owns it.
BBitmap* MakePicture(const uint8* pixels, int32 width, int32 height);
