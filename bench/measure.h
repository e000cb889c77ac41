// Timing for the benchmark programs: wall clock, the process's CPU time (all
// threads), and optionally the display server's CPU time, so that a frame
// loop reports what it cost on both sides. Results go to standard output as
// "key value" lines for the ./bench script.
#pragma once

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

inline double nowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline double cpuMs() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// utime + stime of a process from /proc/<pid>/stat, in ms; -1 when unreadable.
inline double processCpuMs(long pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  FILE* f = std::fopen(path, "r");
  if (!f) return -1;
  char buf[1024];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  // The command name may hold spaces; the fields after it follow the last ')'.
  char* p = nullptr;
  for (char* q = buf; *q; ++q)
    if (*q == ')') p = q;
  if (!p) return -1;
  unsigned long utime = 0, stime = 0;
  // Fields 3..13 are skipped; 14 and 15 are utime and stime in clock ticks.
  if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
    return -1;
  return (utime + stime) * 1e3 / sysconf(_SC_CLK_TCK);
}

// The display server's pid, when the script passes it (BENCH_SERVER_PID).
inline long serverPid() {
  const char* s = std::getenv("BENCH_SERVER_PID");
  return s ? std::atol(s) : 0;
}

// Counts frames after a warm-up and reports the means over the measured span.
class FrameMeter {
 public:
  FrameMeter(int warmup, int frames) : warmup_(warmup), frames_(frames), server_(serverPid()) {}

  // Call once per frame shown; true once the measured frames are done.
  bool frameDone() {
    ++count_;
    if (count_ == warmup_) {
      wall0_ = nowMs();
      cpu0_ = cpuMs();
      if (server_) server0_ = processCpuMs(server_);
    }
    return count_ >= warmup_ + frames_;
  }

  void report() const {
    const double wall = nowMs() - wall0_;
    const double cpu = cpuMs() - cpu0_;
    std::printf("frame_ms %.4f\n", wall / frames_);
    std::printf("cpu_ms %.4f\n", cpu / frames_);
    if (server_) {
      double s = processCpuMs(server_);
      if (s >= 0 && server0_ >= 0) std::printf("server_cpu_ms %.4f\n", (s - server0_) / frames_);
    }
    std::fflush(stdout);
  }

 private:
  int warmup_;
  int frames_;
  long server_;
  int count_ = 0;
  double wall0_ = 0;
  double cpu0_ = 0;
  double server0_ = 0;
};

// argv[i] as a positive count, or fallback.
inline int countArg(int argc, char** argv, int i, int fallback) {
  if (i >= argc) return fallback;
  int v = std::atoi(argv[i]);
  return v > 0 ? v : fallback;
}

// "--size WxH" at argv[*i], when it is there: reads the size and moves *i past
// it. False for a size that is not two positive numbers.
inline bool sizeArg(int argc, char** argv, int* i, int* width, int* height) {
  if (*i + 1 >= argc || std::strcmp(argv[*i], "--size") != 0) return true;
  int w = 0, h = 0;
  char end = 0;
  if (std::sscanf(argv[*i + 1], "%dx%d%c", &w, &h, &end) != 2 || w <= 0 || h <= 0) {
    std::fprintf(stderr, "%s: not a size: %s\n", argv[0], argv[*i + 1]);
    return false;
  }
  *width = w;
  *height = h;
  *i += 2;
  return true;
}

}  // namespace bench
