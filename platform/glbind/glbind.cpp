// The rendering binding over Mesa's off-screen renderer. A context renders
// straight into the window's buffer: OSMesa copies its frame there at the
// first glFlush or glFinish after drawing, and presenting hands that buffer to
// the display, so a frame is copied once between the renderer and the screen.
// A present may hand out the window's other buffer (x11): the context follows
// it, and the next frame is drawn while the display reads the last one.
#include "platform/glbind/glbind.h"

#include <GL/osmesa.h>

#include <cstdint>
#include <cstdlib>

#include "platform/winsys/winsys_surface.h"

struct GlbContextRecord {
  HWND window;
  OSMesaContext mesa;
  bool doubleBuffer;
  WsSurface surface;  // the window's buffer as last heard of
  bool onWindow;      // false: drawing goes to `spare` and shows nowhere
  WsSurface bound;    // the window buffer it was last made current on
  std::uint32_t spare[4 * 4];
};

namespace {

GlbContext current = nullptr;

bool usable(const WsSurface& s) {
  return s.pixels && s.width > 0 && s.height > 0 && s.stride >= s.width * 4 && s.stride % 4 == 0;
}

// Binds the context to the window's buffer, or to its own small buffer when
// the window has none of its size, so that drawing never has nowhere to go.
void bind(GlbContext c) {
  c->onWindow = false;
  if (usable(c->surface) &&
      OSMesaMakeCurrent(c->mesa, c->surface.pixels, GL_UNSIGNED_BYTE, c->surface.width,
                        c->surface.height)) {
    c->onWindow = true;
    OSMesaPixelStore(OSMESA_ROW_LENGTH, c->surface.stride / 4);
  } else {
    OSMesaMakeCurrent(c->mesa, c->spare, GL_UNSIGNED_BYTE, 4, 4);
    OSMesaPixelStore(OSMESA_ROW_LENGTH, 0);
  }
  // Top row first, as the window's buffer is laid out.
  OSMesaPixelStore(OSMESA_Y_UP, 0);
  if (!c->onWindow) return;
  // The first write into it is the next flush; the display may still read it.
  wsSurfaceWillWrite(c->window);
  // NOTE: OSMesa copies into the buffer only at a flush after drawing, and a
  // buffer handed out again by a present holds the frame before last: a
  // present with nothing drawn in between would show that. An empty clear
  // counts as drawing, so the next flush copies the current frame, once, as
  // the frame's own drawing would anyway.
  if (c->bound.pixels && c->bound.pixels != c->surface.pixels &&
      c->bound.width == c->surface.width && c->bound.height == c->surface.height)
    glClear(0);
  c->bound = c->surface;
}

void show(GlbContext c) {
  glFinish();
  if (!c->onWindow) return;
  wsSurfacePresent(c->window);
  WsSurface next;
  wsGetSurface(c->window, &next);
  if (next.pixels != c->surface.pixels) {
    c->surface = next;
    bind(c);
  } else {
    wsSurfaceWillWrite(c->window);
  }
}

void resized(HWND, const WsSurface* surface, void* user) {
  auto* c = static_cast<GlbContext>(user);
  c->surface = surface ? *surface : WsSurface{nullptr, 0, 0, 0};
  if (c == current) bind(c);
}

void paintEnded(HWND, void* user) {
  auto* c = static_cast<GlbContext>(user);
  if (c->doubleBuffer) return;
  if (c == current) {
    show(c);
  } else if (c->onWindow) {
    wsSurfacePresent(c->window);
  }
}

// Rasterising in the calling thread is much faster for windows of this size
// than llvmpipe's default of one thread per core; a value the user set wins.
// llvmpipe reads the count once per process, at its first context, so it
// cannot follow a window that grows: in one of 1600 by 1000 this costs about
// a fifth more time per frame than a GLX program, at a third of its CPU.
void chooseRasterThreads() {
  static bool done = false;
  if (done) return;
  done = true;
  if (!std::getenv("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", "0", 0);
}

}  // namespace

GlbContext glbCreateContext(HWND window, HPALETTE*, int rgb, int doubleBuffer) {
  if (!wsWindowExists(window)) return nullptr;
  if (wsFailContextCreation()) return nullptr;
  if (!rgb) return nullptr;
  chooseRasterThreads();
  OSMesaContext mesa = OSMesaCreateContextExt(OSMESA_BGRA, 16, 0, 0, nullptr);
  if (!mesa) return nullptr;
  auto* c = new GlbContextRecord{};
  c->window = window;
  c->mesa = mesa;
  c->doubleBuffer = doubleBuffer != 0;
  wsGetSurface(window, &c->surface);
  WsSurfaceListener listener{resized, paintEnded, c};
  wsSetSurfaceListener(window, &listener);
  return c;
}

int glbMakeCurrent(GlbContext context) {
  if (!context) return 0;
  current = context;
  // A present while another context was current may have changed the buffer.
  wsGetSurface(context->window, &context->surface);
  bind(context);
  return 1;
}

void glbPresent() {
  if (current && current->doubleBuffer) show(current);
}

void glbDestroyCurrent() {
  if (!current) return;
  GlbContext c = current;
  current = nullptr;
  wsSetSurfaceListener(c->window, nullptr);
  OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
  OSMesaDestroyContext(c->mesa);
  delete c;
}

void glbPaletteChanged(HPALETTE) {}
