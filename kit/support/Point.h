/*
 * A plain pair of floats, zero by default, whose operators work on each coordinate separately.
 */
#pragma once
// A point in float coordinates.

class BPoint {
public:
	float x = 0;
	float y = 0;

	constexpr BPoint() = default;
	constexpr BPoint(float x, float y) : x(x), y(y) {}

	void Set(float newX, float newY) { x = newX; y = newY; }

	constexpr BPoint operator+(const BPoint& o) const { return {x + o.x, y + o.y}; }
	constexpr BPoint operator-(const BPoint& o) const { return {x - o.x, y - o.y}; }
	BPoint& operator+=(const BPoint& o) { x += o.x; y += o.y; return *this; }
	BPoint& operator-=(const BPoint& o) { x -= o.x; y -= o.y; return *this; }
	// Compares exactly: points that differ by rounding are unequal, and a NaN coordinate makes a
	// point unequal to itself.
	constexpr bool operator==(const BPoint&) const = default;
};

const BPoint B_ORIGIN(0, 0);
