// The arm's scene set-up, resize and paint handlers, and joint keys.
#include "demo/demo.h"

#include "demo/demo_scene.h"
#include "frame/app.h"

int demoBaseAngle = 0;
int demoShoulderAngle = 0;
int demoElbowAngle = 0;

namespace {

// C++'s % truncates toward zero, so the result keeps the sign of angle + step.
void turn(int* angle, int step) { *angle = (*angle + step) % 360; }

}  // namespace

// The scene itself is demo/demo_scene.cpp, which the benchmarks draw too.
void demoInit() { demoSceneInit(); }

void demoResize(int width, int height) { demoSceneResize(width, height); }

void demoPaint() {
  demoSceneDraw(demoBaseAngle, demoShoulderAngle, demoElbowAngle);
  appPresentFrame();
}

void demoDecreaseShoulder() { turn(&demoShoulderAngle, -5); }
void demoIncreaseShoulder() { turn(&demoShoulderAngle, 5); }
void demoIncreaseElbow() { turn(&demoElbowAngle, 5); }
void demoDecreaseElbow() { turn(&demoElbowAngle, -5); }
void demoIncreaseBase() { turn(&demoBaseAngle, 5); }
void demoDecreaseBase() { turn(&demoBaseAngle, -5); }
