#pragma once
// What the question window's layout must hold in any font: each control as large as its
// label needs, none over another or over the text, all inside the window, and the text as
// high as its lines (up to the most the window shows).

#include "kit/testing/Desktop.h"

class BWindow;

void ExpectLaidOut(const kit::testing::Desktop& desktop, BWindow* question);
