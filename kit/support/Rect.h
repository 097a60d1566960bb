/*
 * Holds a rectangle as four independent edges and derives sizes, corners and tests from them.
 * Nothing keeps the edges in order, so a result may be invalid, which stands for empty; IsValid
 * tells. The offset and inset methods change the rectangle itself and return it for chaining,
 * while those ending in Copy leave it alone.
 */
#pragma once
// A rectangle whose edges are inclusive: (0,0,31,31) covers 32 by 32 pixels,
// and Width() is 31, as the original platform counted.

#include <algorithm>
#include <cmath>

#include "kit/support/Point.h"
#include "kit/support/SupportDefs.h"

class BRect {
public:
	float left = 0;
	float top = 0;
	// Edges of -1 make a default rectangle empty; 0 to 0 would already cover one pixel.
	float right = -1;
	float bottom = -1;

	constexpr BRect() = default;
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

	void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }

	constexpr float Width() const { return right - left; }
	constexpr float Height() const { return bottom - top; }
	// Rounds up: edges 0 and 10.2 give 11.
	int32 IntegerWidth() const { return int32(std::ceil(right - left)); }
	int32 IntegerHeight() const { return int32(std::ceil(bottom - top)); }
	constexpr bool IsValid() const { return left <= right && top <= bottom; }

	constexpr BPoint LeftTop() const { return {left, top}; }
	constexpr BPoint RightBottom() const { return {right, bottom}; }
	constexpr BPoint LeftBottom() const { return {left, bottom}; }
	constexpr BPoint RightTop() const { return {right, top}; }

	constexpr bool Contains(BPoint p) const
	{
		return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
	}
	constexpr bool Contains(const BRect& r) const
	{
		return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
	}
	constexpr bool Intersects(const BRect& r) const
	{
		// Touching counts, as edges are inclusive: two rectangles that share only the edge x = 10
		// intersect.
		return IsValid() && r.IsValid() && std::max(left, r.left) <= std::min(right, r.right)
			&& std::max(top, r.top) <= std::min(bottom, r.bottom);
	}

	BRect& OffsetBy(float dx, float dy) { left += dx; right += dx; top += dy; bottom += dy; return *this; }
	BRect& OffsetBy(BPoint d) { return OffsetBy(d.x, d.y); }
	BRect& OffsetTo(float x, float y) { return OffsetBy(x - left, y - top); }
	BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
	// Each amount is taken from both sides, so a width of 31 inset by 16 turns invalid (left 16,
	// right 15); negative amounts grow the rectangle.
	BRect& InsetBy(float dx, float dy) { left += dx; right -= dx; top += dy; bottom -= dy; return *this; }
	BRect OffsetByCopy(float dx, float dy) const { BRect r(*this); return r.OffsetBy(dx, dy); }
	BRect OffsetToCopy(float x, float y) const { BRect r(*this); return r.OffsetTo(x, y); }
	BRect InsetByCopy(float dx, float dy) const { BRect r(*this); return r.InsetBy(dx, dy); }

	// Intersection and union.
	constexpr BRect operator&(const BRect& r) const
	{
		// Rectangles that do not meet give crossed edges, hence an invalid result: 0 to 5 and 8 to
		// 12 give left 8, right 5.
		return {std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
			std::min(bottom, r.bottom)};
	}
	constexpr BRect operator|(const BRect& r) const
	{
		// An invalid operand must not stretch the result, so a union can be gathered starting from
		// a default BRect.
		if (!IsValid())
			return r;
		if (!r.IsValid())
			return *this;
		return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
			std::max(bottom, r.bottom)};
	}
	constexpr bool operator==(const BRect&) const = default;
};
