/*
 * Keeps one process-wide identity in a function-local static, built on first use and replaced
 * whole by the setter without locking.
 */
#include "kit/interface/DesktopIdentity.h"

#include "kit/interface/Bitmap.h"

namespace kit {

namespace {

DesktopIdentity& identity()
{
	static DesktopIdentity kept;
	return kept;
}

}

void set_desktop_identity(DesktopIdentity given)
{
	identity() = std::move(given);
}

const DesktopIdentity& desktop_identity()
{
	return identity();
}

}
