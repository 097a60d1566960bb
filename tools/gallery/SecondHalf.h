#pragma once
// The gallery's second window: menus, a pop-up menu, sliders, a status bar, text fields, tabs,
// scroll bars and tooltips.

class BWindow;

// Builds and shows the window with its top-left corner at (left, top) on the screen.
BWindow* show_second_half_gallery(float left, float top);
