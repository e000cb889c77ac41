// The render-only floor: the arm scene into an OSMesa buffer of the window's
// size and format, glFinish per frame, nothing presented.
// Usage: bench_floor [frames] [warmup]
#include <GL/osmesa.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/arm_scene.h"
#include "bench/measure.h"

int main(int argc, char** argv) {
  const int frames = bench::countArg(argc, argv, 1, 2000);
  const int warmup = bench::countArg(argc, argv, 2, 50);
  const int width = 400, height = 400;

  // The binding's choice: one rasterizer thread unless the user chose.
  const char* user = std::getenv("LP_NUM_THREADS");
  if (!user) setenv("LP_NUM_THREADS", "0", 1);
  std::printf("threads %s %s\n", std::getenv("LP_NUM_THREADS"), user ? "user" : "default");

  OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_BGRA, 16, 0, 0, nullptr);
  if (!ctx) {
    std::fprintf(stderr, "bench_floor: OSMesa refused the context\n");
    return 1;
  }
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  if (!OSMesaMakeCurrent(ctx, pixels.data(), GL_UNSIGNED_BYTE, width, height)) {
    std::fprintf(stderr, "bench_floor: OSMesa could not make the context current\n");
    return 1;
  }
  OSMesaPixelStore(OSMESA_Y_UP, 0);

  bench::startArmScene(width, height);
  bench::FrameMeter meter(warmup, frames);
  do {
    demoSceneDraw(0, 0, 0);
    glFinish();
  } while (!meter.frameDone());
  meter.report();

  // Guards against a floor that draws nothing: the arm crosses the centre.
  const unsigned char* c = &pixels[(static_cast<size_t>(height / 2) * width + width / 2) * 4];
  if (c[0] == 0 && c[1] == 0 && c[2] == 0) {
    std::fprintf(stderr, "bench_floor: the scene drew nothing at the centre\n");
    return 1;
  }
  OSMesaDestroyContext(ctx);
  return 0;
}
