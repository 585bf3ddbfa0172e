// Per-call cost of the calendar operations the converters call once or a few times per row.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

#include "hebcal/DateConversions.h"
#include "hebcal/ParashaNames.h"
#include "hebcal/WeeklyPortions.h"

namespace {

// Civil dates spread over a few centuries, so that every kind of year is met.
HebrewDate CivilDate(std::int64_t i) {
  return HebrewDate{static_cast<std::uint8_t>(1 + i % 28), static_cast<std::uint8_t>(1 + i % 12),
                    static_cast<std::int32_t>(1800 + i % 400)};
}

void BM_GregorianToHebrew(benchmark::State& state) {
  std::int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(GregorianToHebrew(CivilDate(i++)));
}
BENCHMARK(BM_GregorianToHebrew);

void BM_ToTargetHebrewMonthDay(benchmark::State& state) {
  std::int64_t i = 0;
  for (auto _ : state) {
    std::int32_t month = 0;
    std::int32_t day = 0;
    ToTargetHebrewMonthDay(CivilDate(i++), month, day);
    benchmark::DoNotOptimize(month);
    benchmark::DoNotOptimize(day);
  }
}
BENCHMARK(BM_ToTargetHebrewMonthDay);

// Years 5740 to 5799 in letters, as the old data writes them.
constexpr std::u16string_view kYears[] = {
    u"תשמ", u"תשמא", u"תשמב", u"תשמג", u"תשמד", u"תשמה", u"תשמו", u"תשמז", u"תשמח", u"תשמט",
    u"תשנ", u"תשנא", u"תשנב", u"תשנג", u"תשנד", u"תשנה", u"תשנו", u"תשנז", u"תשנח", u"תשנט",
    u"תשס", u"תשסא", u"תשסב", u"תשסג", u"תשסד", u"תשסה", u"תשסו", u"תשסז", u"תשסח", u"תשסט",
    u"תשע", u"תשעא", u"תשעב", u"תשעג", u"תשעד", u"תשעה", u"תשעו", u"תשעז", u"תשעח", u"תשעט",
};

// A portion near the year's end: the walk passes almost every Shabbat.
void BM_ShabbatOfPortion(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(ShabbatOfPortion(kYears[i++ % std::size(kYears)], ParashaNames[47]));
}
BENCHMARK(BM_ShabbatOfPortion);

// A name no year reads: the whole year is walked and the next year's first Shabbat returned.
void BM_ShabbatOfPortionNoMatch(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(ShabbatOfPortion(kYears[i++ % std::size(kYears)], u"בשלח"));
}
BENCHMARK(BM_ShabbatOfPortionNoMatch);

}  // namespace

BENCHMARK_MAIN();
