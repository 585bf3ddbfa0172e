#pragma once
// Peak memory and processor time of the benchmark and its finished reader processes.

#include <sys/resource.h>

// Peak resident memory in KB of RUSAGE_SELF or RUSAGE_CHILDREN.
inline long PeakKb(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_maxrss;
}

// User and system time of a usage.
inline double ProcessorSeconds(const rusage& usage) {
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Processor time of the program and its finished reader processes (the machine may be busy
// with other work, which the elapsed time would count).
inline double CpuSeconds() {
  double seconds = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    getrusage(who, &usage);
    seconds += ProcessorSeconds(usage);
  }
  return seconds;
}
