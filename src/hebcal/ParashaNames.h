#pragma once
// The Hebrew names of the weekly portions and special Shabbatot, numbered 1 to 120; entry i of
// the table is name number i + 1 (number 0 stands for no name).

#include <string_view>

inline constexpr int ParashaNameCount = 120;
extern const std::u16string_view ParashaNames[ParashaNameCount];
