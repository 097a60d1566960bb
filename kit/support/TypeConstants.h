/*
 * Builds each code at compile time from exactly four characters, so FourCCString can turn one back
 * into text.
 */
#pragma once
// Type codes of message fields and attributes.

#include "kit/support/SupportDefs.h"

enum : type_code {
	B_ANY_TYPE = FourCC("ANYT"),
	B_BOOL_TYPE = FourCC("BOOL"),
	B_INT8_TYPE = FourCC("BYTE"),
	B_INT16_TYPE = FourCC("SHRT"),
	// The characters needn't resemble the name: 32-bit integers are "LONG", 64-bit ones "LLNG".
	B_INT32_TYPE = FourCC("LONG"),
	B_INT64_TYPE = FourCC("LLNG"),
	B_FLOAT_TYPE = FourCC("FLOT"),
	B_DOUBLE_TYPE = FourCC("DBLE"),
	B_STRING_TYPE = FourCC("CSTR"),
	B_POINTER_TYPE = FourCC("PNTR"),
	B_REF_TYPE = FourCC("RREF"),
	B_RAW_TYPE = FourCC("RAWT"),
	B_MESSAGE_TYPE = FourCC("MSGG"),
	B_POINT_TYPE = FourCC("BPNT"),
	B_RECT_TYPE = FourCC("RECT"),
	B_MIME_STRING_TYPE = FourCC("MIMS"),
};
