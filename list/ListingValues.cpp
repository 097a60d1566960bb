/*
 * Turns listing texts into integers that can be compared. The ratio, date and time readers cut
 * their text into runs of digits, pass these through read_digits and check the ranges before
 * computing. The output is written on success alone, so a caller's variable keeps its value when a
 * reader returns false.
 */
#include "list/ListingValues.h"

#include <cstdint>

namespace listing_values {

namespace {

bool is_digit(char c)
{
	return c >= '0' && c <= '9';
}

// Digits only, at least one; saturates instead of overflowing.
bool read_digits(std::string_view text, int64* value)
{
	if (text.empty())
		return false;
	int64 result = 0;
	for (char c : text) {
		if (!is_digit(c))
			return false;
		int digit = c - '0';
		// The bound is the largest result that still has room for this digit. INT64_MAX itself
		// lies above it, so once saturated the value stays there for the remaining digits.
		result = result > (INT64_MAX - digit) / 10 ? INT64_MAX : result * 10 + digit;
	}
	*value = result;
	return true;
}

// Splits a text at a separator into exactly count parts; false for more or fewer.
bool split(std::string_view text, char separator, std::string_view* parts, size_t count)
{
	size_t found = 0;
	size_t start = 0;
	for (;;) {
		size_t end = text.find(separator, start);
		// Checked before storing, so a surplus part never lands beyond the array. Empty parts
		// count: "1--2" has three, and read_digits later refuses the middle one.
		if (found == count)
			return false;
		parts[found++] = text.substr(start, end == std::string_view::npos ? end : end - start);
		if (end == std::string_view::npos)
			return found == count;
		start = end + 1;
	}
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64 days_from_civil(int64 year, int64 month, int64 day)
{
	// Years are counted from March, which puts the leap day at the end. 1970-01-01 becomes year
	// 1969, era 4, year of era 369, day of year 306 and day of era 135080; 4 * 146097 + 135080 -
	// 719468 is 0.
	year -= month <= 2;
	int64 era = (year >= 0 ? year : year - 399) / 400;
	int64 yearOfEra = year - era * 400;
	int64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
	int64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
	return era * 146097 + dayOfEra - 719468;
}

bool is_leap(int64 year)
{
	return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool valid_date(int64 year, int64 month, int64 day)
{
	static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
	if (month < 1 || month > 12 || day < 1)
		return false;
	return day <= kDays[month - 1] + (month == 2 && is_leap(year) ? 1 : 0);
}

} // namespace

bool ReadCount(std::string_view text, int64* count)
{
	return read_digits(text, count);
}

bool ReadRatio(std::string_view text, int64* hundredths)
{
	if (!text.empty() && text.back() == '%')
		text.remove_suffix(1);
	bool negative = !text.empty() && text.front() == '-';
	if (negative)
		text.remove_prefix(1);
	size_t point = text.find('.');
	std::string_view whole = text.substr(0, point);
	std::string_view fraction = point == std::string_view::npos ? std::string_view()
		: text.substr(point + 1);
	int64 value = 0;
	// The limit keeps the multiplication by 100 from overflowing, and it also refuses a whole part
	// that read_digits has saturated.
	if (!read_digits(whole, &value) || value > INT64_MAX / 100)
		return false;
	value *= 100;
	if (point != std::string_view::npos) {
		// Read just to check that the fraction is all digits; the value is not used, so saturation
		// does no harm here.
		int64 digits = 0;
		if (!read_digits(fraction, &digits))
			return false;
		// Hundredths: the first two digits, the rest only rounds.
		int64 scaled = 0;
		for (size_t i = 0; i < 2; i++)
			scaled = scaled * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
		// Rounding may carry into the whole part: "99.996" gives 9900 + 99 + 1 = 10000.
		if (fraction.size() > 2 && fraction[2] >= '5')
			scaled++;
		value += scaled;
	}
	*hundredths = negative ? -value : value;
	return true;
}

bool ReadDate(std::string_view text, int64* days)
{
	std::string_view parts[3];
	if (!split(text, '-', parts, 3))
		return false;
	int64 numbers[3];
	for (size_t i = 0; i < 3; i++) {
		if (parts[i].size() > 4 || !read_digits(parts[i], &numbers[i]))
			return false;
	}
	int64 year, month, day;
	// The lengths of the parts decide their order: four digits in front mean year first, otherwise
	// the month leads. "12-22-79" falls in 2079, "12-22-80" in 1980.
	if (parts[0].size() == 4 && parts[1].size() <= 2 && parts[2].size() <= 2) {
		year = numbers[0];
		month = numbers[1];
		day = numbers[2];
	} else if (parts[0].size() <= 2 && parts[1].size() <= 2
		&& (parts[2].size() == 4 || parts[2].size() == 2)) {
		month = numbers[0];
		day = numbers[1];
		year = numbers[2];
		if (parts[2].size() == 2)
			year += year < 80 ? 2000 : 1900;
	} else {
		return false;
	}
	if (!valid_date(year, month, day))
		return false;
	*days = days_from_civil(year, month, day);
	return true;
}

bool ReadTime(std::string_view text, int64* seconds)
{
	std::string_view parts[3];
	size_t count = 3;
	// "03:16" fails the split into three and passes the one into two; its seconds stay at the
	// initial 0, giving 3 * 3600 + 16 * 60 = 11760.
	if (!split(text, ':', parts, 3)) {
		count = 2;
		if (!split(text, ':', parts, 2))
			return false;
	}
	int64 numbers[3] = {0, 0, 0};
	for (size_t i = 0; i < count; i++) {
		if (parts[i].size() > 2 || !read_digits(parts[i], &numbers[i]))
			return false;
	}
	// A second of 60 leaves room for a leap second, so "23:59:60" gives 86400.
	if (numbers[0] > 23 || numbers[1] > 59 || numbers[2] > 60)
		return false;
	*seconds = numbers[0] * 3600 + numbers[1] * 60 + numbers[2];
	return true;
}

}
