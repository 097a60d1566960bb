// A program's start as the link tests see it: hands its paths to a running instance, or
// says that it would be the instance itself.

#include <cstdio>

#include "kit/app/InstanceLink.h"

int main(int argc, char** argv)
{
	if (std::optional<int> status = kit::hand_over_launch(
			"application/x-vnd.veskzip-link-test", argc, argv))
		return *status;
	printf("instance\n");
	return 3;
}
