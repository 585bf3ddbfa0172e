#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace {

// Names are tried until one is made, and never without end; each suffix is six hexadecimal
// digits, drawn anew.
TEST(RandomNames, TriedUntilOneIsMadeAHundredAtTheMost) {
  std::vector<std::string> tried;
  TryRandomNames([&tried](const std::string& suffix) {
    tried.push_back(suffix);
    return tried.size() == 3;
  });
  EXPECT_EQ(tried.size(), 3u);

  tried.clear();
  TryRandomNames([&tried](const std::string& suffix) {
    tried.push_back(suffix);
    return false;
  });
  ASSERT_EQ(tried.size(), 100u);
  for (const std::string& suffix : tried) {
    EXPECT_EQ(suffix.size(), 6u) << suffix;
    EXPECT_EQ(suffix.find_first_not_of("0123456789abcdef"), std::string::npos) << suffix;
  }
  // A hundred draws of 16,777,216 meet one another hardly ever.
  EXPECT_GT(std::set<std::string>(tried.begin(), tried.end()).size(), 95u);
}

}  // namespace
