// VeskZip's entry point. The main window is not built yet; until it is, say so plainly.

#include <cstdio>

int main()
{
	fprintf(stderr, "veskzip: the main window is not built yet; see README.md for the tests.\n");
	return 2;
}
