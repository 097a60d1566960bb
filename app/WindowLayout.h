#pragma once
// The main window as the user left it: its frame, its columns' widths, order and visibility,
// and the keys its list is sorted by, kept in the settings (the keys beside the ten in
// prefs/PrefDefaults.h) and given back at the next start. What was kept is checked before it
// is used: a frame is brought onto the screen, and anything that does not fit the list as it
// is now (another number of columns, a width out of bounds, an order the locks refuse, a
// column that cannot sort) is left as the window builds it.

#include "kit/support/Rect.h"

class BMessage;
class BWindow;
class ColumnListView;
class MiCol;

namespace window_layout {

// The frame no larger than the screen and moved, as little as may be, onto it.
BRect FitOnScreen(BRect frame, BRect screen);

// Replaces the layout keys of the settings with what the window and its list show. With the
// window locked.
// window locked. Name's width is the least the user gave it, not the room it fills.
void Keep(BMessage* settings, const BWindow* window, const MiCol* contents);
// Gives the window and its contents list what the settings kept, within the screen. With
// the window locked; a first start (no key) changes nothing. Widths kept are the user's:
// a listing no longer widens those columns to fit.
void Restore(const BMessage& settings, BWindow* window, MiCol* contents);

}
