#pragma once
// errno to status for the storage classes: a few errors mean something more precise
// here than in the general mapping (a missing extended attribute is ENODATA).

#include <cerrno>

#include "kit/support/SupportDefs.h"

inline status_t storage_status(int error)
{
	switch (error) {
		case ENODATA: return B_ENTRY_NOT_FOUND;
		case E2BIG: case ERANGE: return B_BAD_VALUE;
		default: return status_from_errno(error);
	}
}
