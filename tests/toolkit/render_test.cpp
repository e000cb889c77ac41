// Frames drawn through the binding arrive in the window's pixels.
#include <GL/gl.h>

#include "tests/toolkit/tk_test_support.h"

using namespace tktest;

namespace {

// Draws a two-colour frame with OpenGL, double-buffered and single-buffered, and compares every
// pixel of the window with the colour its row should have.
class Render : public HeadlessTest {};

// Fills the top half of the client area with blue over a green background.
void drawFrame(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor3f(0, 0, 1);
  glBegin(GL_QUADS);
  // GL counts y from the bottom and the pixels from the top: at height 48 the quad spans 24 to 48,
  // which is rows 0 to 23.
  glVertex2i(0, height / 2);
  glVertex2i(width, height / 2);
  glVertex2i(width, height);
  glVertex2i(0, height);
  glEnd();
}

// Needs an even height: at 5 the quad would fill three rows, but two are expected here. A failed
// ASSERT ends this helper, not the calling test.
void expectFrame(HWND w, int width, int height, const char* name) {
  wstest::Pixels px = wstest::windowPixels(w);
  ASSERT_EQ(px.width, width) << name;
  ASSERT_EQ(px.height, height) << name;
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t want = y < height / 2 ? 0x0000FF : 0x00FF00;
      wrong += (px.at(x, y) & 0xFFFFFF) != want ? 1 : 0;
    }
  }
  EXPECT_EQ(wrong, 0) << name << ": pixels off";
}

TEST_F(Render, PresentedFrameArrivesAndFollowsResize) {
  HWND w = openRgbWindow(tkVisualDouble, 64, 48);
  ASSERT_NE(w, nullptr);
  int shown = wstest::framesShown(w);
  drawFrame(64, 48);
  tkPresentFrame();
  EXPECT_EQ(wstest::framesShown(w), shown + 1);
  expectFrame(w, 64, 48, "first");

  wstest::resize(w, 90, 30);
  pump();
  drawFrame(90, 30);
  tkPresentFrame();
  expectFrame(w, 90, 30, "resized");
  tkShutWindow();
}

// A single-buffered window has no buffers to swap, so glFlush sends the drawing on its way.
void paintFrame() { drawFrame(40, 20); glFlush(); }

TEST_F(Render, SingleBufferedDrawingShowsWhenThePaintEnds) {
  HWND w = openRgbWindow(0, 40, 20);
  ASSERT_NE(w, nullptr);
  tkSetPaintHandler(paintFrame);
  InvalidateRect(w, nullptr, FALSE);
  pump();
  expectFrame(w, 40, 20, "painted");
  tkShutWindow();
}

}  // namespace
