#pragma once
// The gallery's window of the program's own pieces: the contents list filled from a listing
// of a few hundred entries, the six toolbar buttons in their three looks, and the progress
// window running through an extraction.

class BWindow;

// Builds and shows the window with its top-left corner at (left, top) on the screen, and
// starts the progress window over it.
BWindow* show_program_pieces(float left, float top);
// Ends the run of the progress window, if one is going; call before quitting.
void stop_progress_run();
