// libFuzzer target: arbitrary bytes as the old database, through the reading layer and the
// whole conversion into a scratch target. Built by clang only (the sanitized suite builds it).
//
//   short run: part of the sanitized suite (ctest -R ConversionFuzzer there: 60 seconds)
//   longer run, after the sanitized suite has built build/sanitized:
//     cd build/sanitized && mkdir -p fuzz-corpus && tests/fuzz/ConversionFuzzer \
//       -max_total_time=3600 -timeout=60 -rss_limit_mb=4096 -jobs=2 fuzz-corpus tests/fuzz/seeds
//   A crash leaves crash-<hash> in the current folder: the input that caused it.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/Run.h"

namespace {

std::string ScratchFolder() {
  char pattern[] = "/tmp/kolvex-fuzz-XXXXXX";
  const char* folder = mkdtemp(pattern);
  return folder ? folder : "/tmp";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = ScratchFolder();

  const std::string source = folder + "/Kolvex.dat";
  const std::string target = folder + "/Kolvex2.dat";
  if (FILE* file = std::fopen(source.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  std::remove(target.c_str());
  std::remove((target + "-journal").c_str());

  // A missing table or a damaged file ends the run with its report: a proper outcome.
  RunConversion(FromUtf8(source), FromUtf8(target), {.english = true});
  return 0;
}
