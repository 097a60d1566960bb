#pragma once
// How the program rearranges the kit's file panels to make room for its options: the
// panel's own views are found by name ("PoseView", "TitleView", "CountVw", "HScrollBar",
// "VScrollBar", "cancel button"). Every function runs with the panel's window locked and
// does nothing where a view it needs is missing.

#include "kit/support/Rect.h"

class BBox;
class BControl;
class BView;
class BWindow;

namespace panel_layout {

// Raises the window's minimum width by 100 and its minimum height by 90, keeping the
// maxima, and gives the window that minimum size.
void Enlarge(BWindow* window);

// Narrows the file list and its header to 200 pixels, the horizontal bar to match beside
// the count, and puts the vertical bar right beside it. False when a view is missing.
bool NarrowList(BWindow* window);

// The options box: frame given in the background's coordinates, labelled "Options",
// following the top, bottom and right edges, added to the window's first child and moved
// 15 pixels right of the vertical bar, level with its top. Null without "VScrollBar".
BBox* AddOptionsBox(BWindow* window, BRect frame);

// Widens the view so that every child ends at least spare pixels short of its right edge;
// a wider view keeps its width.
void WidenToChildren(BView* view, float spare);

// Widens the box as WidenToChildren with 10 pixels to spare, then the window (and its
// minimum) so that the box keeps the panel's margin to the right edge.
void FitBox(BWindow* window, BBox* box);

// Grows a control that is attached to its window to the size its label needs, keeping its
// top and its left edge (or its right edge); a control larger than that keeps its frame.
void FitControl(BControl* control, bool keepRight = false);

}
