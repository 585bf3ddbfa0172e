#pragma once
// The reading of the Land of Israel: which portion is read on which Shabbat of a Hebrew year.

#include <cstdint>
#include <string_view>

#include "hebcal/HebrewDate.h"

// Kind of Hebrew year, 1 to 14, by the weekday of 1 Tishrei, the year type and the weekday of
// 15 Nisan.
std::uint8_t HebrewYearPattern(std::int32_t year);
// Name (from ParashaNames) of the week that holds the Hebrew date; the days after a year's last
// Shabbat carry the name of the next year's first Shabbat.
std::u16string_view ParashaNameOf(HebrewDate hebrew);
// Civil date of the Shabbat on which the portion is read in the year written in Hebrew letters
// without thousands (its value + 5000). A name the year does not read gives the first Shabbat of
// the following year.
HebrewDate ShabbatOfPortion(std::u16string_view yearText, std::u16string_view portion);
