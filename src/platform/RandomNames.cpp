/*
 * Draws 24 random bits a try and passes them as six zero-padded digits: 0x2a becomes 00002a.
 */
#include <cstdio>
#include <random>

#include "platform/Files.h"

void TryRandomNames(const std::function<bool(const std::string& suffix)>& attempt) {
  std::random_device random;
  for (int tries = 0; tries < 100; ++tries) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06x", random() & 0xffffffu);
    if (attempt(digits)) return;
  }
}
