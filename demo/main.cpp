// The arm demonstration's entry point.
#include "demo/demo.h"
#include "frame/app.h"

int main(int argc, char** argv) {
  // Without a program path the title is empty.
  const char* title = (argc > 0 && argv != nullptr && argv[0] != nullptr) ? argv[0] : "";

  appSetVisualFlags(tkVisualDouble);
  appPlaceWindow(100, 100, 400, 400);
  // appExitNow does not return, so nothing below runs without a window.
  if (!appOpenWindow(title)) appExitNow();

  // Needs the current context and the identity that appOpenWindow leaves.
  demoInit();
  appBindKey(tkKeyArrowLeft, demoDecreaseShoulder);
  appBindKey(tkKeyArrowRight, demoIncreaseShoulder);
  appBindKey(tkKeyArrowUp, demoIncreaseElbow);
  appBindKey(tkKeyArrowDown, demoDecreaseElbow);
  appBindKey('z', demoIncreaseBase);
  appBindKey('x', demoDecreaseBase);
  // Replaces the default resize handler that appOpenWindow installs, so it has to come later.
  appSetResizeHandler(demoResize);
  appRunEventLoop(demoPaint);
  return 0;
}
