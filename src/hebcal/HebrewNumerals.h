#pragma once
// Numbers written in Hebrew letters, as in the year "תשס\"ט".

#include <cstdint>
#include <string_view>

// Sum of the letters' values; the first apostrophe multiplies what came before it by 1000.
// Every character that is neither a Hebrew letter nor that apostrophe is ignored.
std::int32_t ParseHebrewNumeral(std::u16string_view text);
