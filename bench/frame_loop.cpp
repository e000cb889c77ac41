// The demonstration's window through the frame, the toolkit and the binding,
// redrawn continuously: each paint is demoPaint with its present, counted by
// a wrapper around it. Opens the window the way the arm's main does.
// Usage: bench_frame [--headless] [--size WxH] [frames] [warmup]. The
// window is 400 by 400, as the arm's, unless told.
#include <cstdio>
#include <cstring>

#include "bench/measure.h"
#include "demo/demo.h"
#include "frame/app.h"
#include "platform/winsys/winsys_testing.h"

namespace {

bench::FrameMeter* meter = nullptr;

void countedPaint() {
  demoPaint();
  if (meter->frameDone()) {
    meter->report();
    appExitNow();
  }
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--headless") == 0) {
    wstest::useHeadless();
    first = 2;
  }
  int width = 400, height = 400;
  if (!bench::sizeArg(argc, argv, &first, &width, &height)) return 2;
  bench::FrameMeter counter(bench::countArg(argc, argv, first + 1, 50),
                            bench::countArg(argc, argv, first, 2000));
  meter = &counter;

  appSetVisualFlags(tkVisualDouble);
  appPlaceWindow(100, 100, width, height);
  if (!appOpenWindow(argv[0])) {
    std::fprintf(stderr, "bench_frame: no window\n");
    return 1;
  }
  demoInit();
  appSetResizeHandler(demoResize);
  appSetContinuousRedraw(1);
  appRunEventLoop(countedPaint);
  std::fprintf(stderr, "bench_frame: the loop ended before the frames were counted\n");
  return 1;
}
