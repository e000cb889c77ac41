// Opening the window, the frame's handlers and the event loop.
#include <cstdio>

#include <GL/gl.h>

#include "frame/app.h"

namespace {

// Kept here because appOpenWindow must know whether double buffering was asked for. After its
// fallback succeeds this holds tkVisualDouble too, so appGetVisualFlags can report more than the
// program set.
int appVisualFlags = 0;
int appContinuousRedraw = 0;
int appSpareWord = 3;
int appSpareNumber = 0;

}  // namespace

void appSetVisualFlags(int flags) {
  appVisualFlags = flags;
  tkSetVisualFlags(flags);
}

int appGetVisualFlags() { return appVisualFlags; }

void appPlaceWindow(int x, int y, int width, int height) {
  tkPlaceWindow(x, y, width, height);
}

// Returns 1 with a window open, else 0. The GL calls below need a current context, so they wait
// until an open has succeeded.
int appOpenWindow(const char* title) {
  bool fellBack = false;
  if (!tkOpenWindow(title)) {
    // A double-buffered request has no other visual to fall back to, so it fails without a second
    // try.
    if (appVisualFlags & tkVisualDouble) return 0;
    // The toolkit's copy keeps tkVisualDouble even when this fails too.
    tkSetVisualFlags(appVisualFlags | tkVisualDouble);
    if (!tkOpenWindow(title)) return 0;
    std::fputs("Can't initialize a single buffer visual.\n", stderr);
    std::fputs("Will use a double buffer visual instead,", stderr);
    std::fputs("only drawing into the front buffer.\n", stderr);
    appVisualFlags |= tkVisualDouble;
    fellBack = true;
  }

  tkSetResizeHandler(appDefaultResize);
  tkSetSpareHandler(appEmptySpareHandler);
  tkSetButtonUpHandler(appDispatchButtonUp);
  tkSetButtonDownHandler(appDispatchButtonDown);
  tkSetPointerMoveHandler(appDispatchPointerMove);
  tkSetKeyHandler(appDispatchKey);

  appBindKey(tkKeyEscape, appExitNow);

  glClearColor(0, 0, 0, 1);
  glClearIndex(0);
  glLoadIdentity();

  // The program asked for a single-buffered window: draw where it shows.
  if (fellBack) {
    // With a double-buffered visual GL draws into the back buffer by default, where a program that
    // never presents would see nothing.
    glReadBuffer(GL_FRONT);
    glDrawBuffer(GL_FRONT);
  }
  return 1;
}

void appSetResizeHandler(TkResizeHandler handler) {
  tkSetSpareHandler(reinterpret_cast<TkSpareHandler>(handler));
  tkSetResizeHandler(handler);
}

void appSetSpareHandler(TkSpareHandler handler) { tkSetSpareHandler(handler); }

void appSetIdleHandler(TkIdleHandler handler) { tkSetIdleHandler(handler); }

void appSetContinuousRedraw(int on) { appContinuousRedraw = on; }

int appRunEventLoop(TkPaintHandler paint) {
  // Read once, as the loop starts: a later appSetContinuousRedraw has no effect on a running loop.
  // An idle handler set earlier is replaced here.
  if (appContinuousRedraw) appSetIdleHandler(appEmptyIdleHandler);
  tkSetPaintHandler(paint);
  return tkRunEventLoop();
}

void appPresentFrame() { tkPresentFrame(); }

void appGetPointerPosition(int* x, int* y) { tkGetPointerPosition(x, y); }

void appGetFixedSize(int* width, int* height) {
  *width = 320;
  *height = 200;
}

void appShutWindow() {
  tkShutWindow();
  appKeyCount = 0;
  appButtonDownCount = 0;
  appButtonUpCount = 0;
  appPointerMoveCount = 0;
}

void appExitNow() { tkExitNow(); }

void appSetSpareWord(int value) { appSpareWord = value; }
int appGetSpareWord() { return appSpareWord; }
void appSetSpareNumber(int value) { appSpareNumber = value; }
int appGetSpareNumber() { return appSpareNumber; }

void appDefaultResize(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit per pixel from the lower left corner: at 320 by 200, x runs from 0 to 320 and y from
  // 0 up to 200.
  glOrtho(0, static_cast<double>(width), 0, static_cast<double>(height), -1, 1);
  // Leaves the modelview matrix selected, so that transforms made while painting do not change the
  // projection.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void appEmptySpareHandler() {}

void appEmptyIdleHandler() {}
