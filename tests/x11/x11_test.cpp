// The x11 backend through the stand-in's calls, on a private Xvfb display:
// frames read back from the server (also drawn through the rendering
// binding), real key and button presses (xdotool), the close button, the
// message box, and a missing or lost display; under a window manager
// (openbox), its frame, minimise, restore and moves, also as the toolkit
// sees them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <GL/gl.h>

#include "platform/glbind/glbind.h"
#include "platform/winsys/winsys.h"
#include "platform/winsys/winsys_surface.h"
#include "toolkit/tk.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/support/fresh_process.h"
#include "tests/support/x_session.h"

namespace {

struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool shiftDown;  // GetKeyState(VK_SHIFT) while the message was handled
  bool inBox;      // handled while the test had a message box open
};
std::vector<Seen> seen;
std::vector<HWND> opened;
bool boxOpen = false;
// Called by the window procedure with each message, after it is recorded.
std::function<void(UINT)> onMessage;

LRESULT recordingProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  seen.push_back({message, wParam, lParam, (GetKeyState(VK_SHIFT) & 0x8000) != 0, boxOpen});
  if (onMessage) onMessage(message);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      SetCapture(h);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      ReleaseCapture();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(h, message, wParam, lParam);
  }
}

// A window of the given client rectangle, shown.
HWND openWindow(const char* title, int x, int y, int width, int height) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = recordingProc;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = "tkLibWClass";
  RegisterClassA(&wc);  // a second registration in the process fails; the first holds
  RECT r{x, y, x + width, y + height};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  HWND w = CreateWindowExA(0, "tkLibWClass", title, WS_OVERLAPPEDWINDOW, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  if (w) {
    opened.push_back(w);
    ShowWindow(w, SW_SHOWDEFAULT);
  }
  return w;
}

void drain() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

using Clock = std::chrono::steady_clock;

// Runs the stand-in's queue until done() holds or the time runs out.
bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    drain();
    if (done()) return true;
    if (Clock::now() > end) return false;
    usleep(5000);
  }
}

void pumpFor(int ms) {
  pumpUntil([] { return false; }, ms);
}

bool sawMessage(UINT message, WPARAM wParam) {
  for (const Seen& s : seen)
    if (s.message == message && s.wParam == wParam) return true;
  return false;
}

int run(const std::string& command) { return std::system(command.c_str()); }

// Forks the user of a box: on a connection of its own, waits until the box
// titled `caption` is on the screen, does `act` with that connection and the
// box, then waits up to 5 seconds for the box to go. Exits 0 when it went, 5
// when it had to close the box itself; 2 and 3 when there was no display or
// no box.
pid_t forkUser(const char* caption, const std::function<void(Display*, Window box)>& act) {
  pid_t user = fork();
  if (user != 0) return user;
  Display* d = XOpenDisplay(nullptr);
  if (!d) _exit(2);
  Window box = xsession::waitForWindow(d, caption, 5000);
  if (!box) _exit(3);
  act(d, box);
  for (int i = 0; i < 500; ++i) {
    if (!xsession::findWindow(d, caption)) _exit(0);
    usleep(10000);
  }
  xsession::sendClose(d, box);
  _exit(5);
}

std::string hex(std::uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", unsigned(rgb));
  return text;
}

std::uint32_t patternAt(int x, int y) {
  return 0x5A0000u | (std::uint32_t(x & 0xFF) << 8) | std::uint32_t(y & 0xFF);
}

// Writes patternAt into the window's buffer and presents it.
void presentPattern(HWND w, int width, int height) {
  WsSurface s;
  ASSERT_TRUE(wsGetSurface(w, &s));
  ASSERT_EQ(s.width, width);
  ASSERT_EQ(s.height, height);
  ASSERT_GE(s.stride, width * 4);
  wsSurfaceWillWrite(w);
  for (int y = 0; y < height; ++y) {
    auto* row = static_cast<std::uint8_t*>(s.pixels) + std::size_t(y) * s.stride;
    for (int x = 0; x < width; ++x) {
      std::uint32_t c = patternAt(x, y);
      row[x * 4 + 0] = c & 0xFF;
      row[x * 4 + 1] = (c >> 8) & 0xFF;
      row[x * 4 + 2] = (c >> 16) & 0xFF;
      row[x * 4 + 3] = 0xFF;
    }
  }
  wsSurfacePresent(w);
}

class X11Test : public ::testing::Test {
 protected:
  // The server of one test; see X11_TEST_BEGIN.
  void startServer() {
    seen.clear();
    std::vector<std::string> extraArgs;
    for (const char* extension : disabledExtensions()) {
      extraArgs.push_back("-extension");
      extraArgs.push_back(extension);
    }
    ASSERT_EQ(server.start(1024, 768, extraArgs), "");
    display = server.display();
    setenv("DISPLAY", display.c_str(), 1);
    if (withManager()) {
      ASSERT_EQ(manager.start(display), "");
    }
  }

  void TearDown() override {
    for (HWND w : opened) DestroyWindow(w);  // fails harmlessly for one already gone
    opened.clear();
    if (probeDisplay) XCloseDisplay(probeDisplay);
    manager.stop();
    server.stop();
  }

  // Extensions the server is started without.
  virtual std::vector<const char*> disabledExtensions() const { return {}; }
  // Whether a window manager (openbox) runs on the server.
  virtual bool withManager() const { return false; }

  // The test's own connection, to look at what the server shows.
  Display* probe() {
    if (!probeDisplay) probeDisplay = XOpenDisplay(display.c_str());
    return probeDisplay;
  }

  Window findByTitle(const std::string& title) { return xsession::findWindow(probe(), title); }

  // Waits, running the queue, until the window is on the screen; its id.
  Window waitViewable(const std::string& title) {
    Window found = 0;
    pumpUntil([&] {
      found = findByTitle(title);
      return xsession::viewable(probe(), found);
    });
    // Let the first expose and paint go by.
    pumpFor(300);
    return found;
  }

  // Reads the window's pixels from the server until they show the pattern,
  // for up to ms milliseconds (at least once).
  bool serverShowsPattern(Window xid, int width, int height, int ms = 3000) {
    const int xs[] = {0, 1, width / 2, width - 1};
    const int ys[] = {0, 1, height / 2, height - 1};
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    do {
      XImage* image = XGetImage(probe(), xid, 0, 0, width, height, AllPlanes, ZPixmap);
      if (image) {
        bool all = true;
        for (int y : ys)
          for (int x : xs) all = all && (XGetPixel(image, x, y) & 0xFFFFFF) == patternAt(x, y);
        XDestroyImage(image);
        if (all) return true;
      }
      usleep(20000);
    } while (Clock::now() < end);
    return false;
  }

  // Paints the window with a colour that no frame has, from the test's own
  // connection, so that a later read tells whether a put has arrived.
  void paintMarker(Window xid, int width, int height) {
    Display* d = probe();
    GC gc = DefaultGC(d, DefaultScreen(d));
    XSetForeground(d, gc, kMarker);
    XFillRectangle(d, xid, gc, 0, 0, width, height);
    XSync(d, False);
  }

  // Waits up to ms milliseconds (reading at least once) until a put replaces
  // the marker, then reads the whole window back: every pixel must be `rgb`.
  ::testing::AssertionResult showsExactly(Window xid, int width, int height, std::uint32_t rgb,
                                          int ms = 3000) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    do {
      XImage* image = XGetImage(probe(), xid, 0, 0, width, height, AllPlanes, ZPixmap);
      if (!image) return ::testing::AssertionFailure() << "XGetImage failed";
      bool marker = true;
      int badX = -1, badY = -1;
      std::uint32_t bad = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          std::uint32_t c = XGetPixel(image, x, y) & 0xFFFFFF;
          marker = marker && c == kMarker;
          if (c != rgb && badX < 0) {
            badX = x;
            badY = y;
            bad = c;
          }
        }
      }
      XDestroyImage(image);
      if (!marker) {
        if (badX < 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected " << hex(rgb) << " everywhere, ("
                                             << badX << ", " << badY << ") is " << hex(bad);
      }
      usleep(5000);
    } while (Clock::now() < end);
    return ::testing::AssertionFailure() << "no put arrived";
  }

  static constexpr std::uint32_t kMarker = 0x123456;
  xsession::Xvfb server;
  xsession::Openbox manager;
  std::string display;
  Display* probeDisplay = nullptr;
};

// First statement of every test that uses a server. Each runs in a process of
// its own: the stand-in keeps its one X connection for the life of the
// process, and every test has a server of its own.
#define X11_TEST_BEGIN()  \
  ARM_IN_FRESH_PROCESS(); \
  ASSERT_NO_FATAL_FAILURE(startServer())

const std::uint32_t frameColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                      0x00FFFF, 0xFF00FF, 0x204080, 0xFFFFFF};
constexpr int kFrames = sizeof frameColours / sizeof frameColours[0];

// Draws a frame as the arm does: cleared to one colour, then flushed, which
// is where the renderer copies it into the window's buffer.
void drawFrame(std::uint32_t rgb) {
  glClearColor(float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
               float(rgb & 0xFF) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFlush();
}

// A context on the window, double-buffered (shown by glbPresent) or single-
// buffered (shown when its paint ends; the next paint begins at once).
struct Frames {
  const char* name;
  bool doubleBuffer;
  HWND window = nullptr;
  PAINTSTRUCT paint{};

  bool open(HWND w) {
    window = w;
    GlbContext c = glbCreateContext(w, nullptr, 1, doubleBuffer ? 1 : 0);
    if (!c || !glbMakeCurrent(c)) return false;
    if (!doubleBuffer) BeginPaint(window, &paint);
    return true;
  }
  void present() {
    if (doubleBuffer) {
      glbPresent();
    } else {
      EndPaint(window, &paint);
      BeginPaint(window, &paint);
    }
  }
  void close() {
    if (!doubleBuffer) EndPaint(window, &paint);
    glbDestroyCurrent();
  }
  void* pixels() const {
    WsSurface s;
    wsGetSurface(window, &s);
    return s.pixels;
  }
};

const Frames contextKinds[] = {{"double-buffered", true}, {"single-buffered", false}};

// A server without MIT-SHM: pixels go out with XPutImage.
class X11NoShmTest : public X11Test {
  std::vector<const char*> disabledExtensions() const override { return {"MIT-SHM"}; }
};

// Where the tests under a manager have it move a window's frame to, in turn.
struct Move {
  int x, y;
};
const Move managerMoves[] = {{300, 200}, {40, 500}};

// Under a window manager, as on every desktop: the window is put in the
// manager's frame, and the manager minimises, restores and moves it.
class X11UnderOpenboxTest : public X11Test {
  bool withManager() const override { return true; }

 protected:
  // Has the manager move the window (xdotool windowmove), then runs the queue
  // until the server shows its client area somewhere other than `from`;
  // *now is where.
  void moveByManager(Window xid, Move m, xsession::Point from, xsession::Point* now) {
    ASSERT_TRUE(xsession::run({"xdotool", "windowmove", std::to_string(xid), std::to_string(m.x),
                               std::to_string(m.y)},
                              display))
        << "case " << m.x << "," << m.y;
    ASSERT_TRUE(pumpUntil([&] {
      *now = xsession::clientOrigin(probe(), xid);
      return !(*now == from);
    })) << "case " << m.x << "," << m.y << ": not moved";
  }
};

// The next frame is drawn and flushed while the server has not yet read the
// one just presented (it is grabbed by the test's connection): with two
// shared buffers it goes into the other one, so the server shows exactly the
// frame presented, never the next one. A present with nothing drawn since
// still shows the last frame, not the older one that buffer held. A resize
// gives two new buffers that alternate again.
TEST_F(X11Test, FramesAlternateTwoBuffersAndShowExactlyWhatWasPresented) {
  X11_TEST_BEGIN();
  for (Frames f : contextKinds) {
    std::string title = std::string("frames ") + f.name;
    HWND w = openWindow(title.c_str(), 100, 100, 200, 150);
    ASSERT_NE(w, nullptr) << "case " << f.name;
    Window xid = waitViewable(title);
    ASSERT_NE(xid, 0u) << "case " << f.name;
    ASSERT_TRUE(f.open(w)) << "case " << f.name;

    for (int width : {200, 240}) {
      int height = width * 3 / 4;
      if (width != 200) {
        XMoveResizeWindow(probe(), xid, 100, 100, width, height);
        XFlush(probe());
        WsSurface s;
        ASSERT_TRUE(pumpUntil([&] { return wsGetSurface(w, &s) && s.width == width; }))
            << "case " << f.name;
        pumpFor(100);  // the paints that the resize asked for
      }
      std::vector<void*> pointers;
      drawFrame(frameColours[0]);
      for (int i = 0; i < kFrames; ++i) {
        paintMarker(xid, width, height);
        XGrabServer(probe());
        XSync(probe(), False);
        f.present();
        pointers.push_back(f.pixels());
        drawFrame(frameColours[(i + 1) % kFrames]);
        XUngrabServer(probe());
        XFlush(probe());
        EXPECT_TRUE(showsExactly(xid, width, height, frameColours[i]))
            << "case " << f.name << ", width " << width << ", frame " << i;
      }
      EXPECT_EQ(std::set<void*>(pointers.begin(), pointers.end()).size(), 2u)
          << "case " << f.name << ", width " << width;
      for (std::size_t i = 2; i < pointers.size(); ++i) {
        EXPECT_NE(pointers[i], pointers[i - 1]) << "case " << f.name << ", frame " << i;
        EXPECT_EQ(pointers[i], pointers[i - 2]) << "case " << f.name << ", frame " << i;
      }

      // The frame drawn last, then a present with nothing drawn in between.
      for (int again = 0; again < 2; ++again) {
        paintMarker(xid, width, height);
        f.present();
        EXPECT_TRUE(showsExactly(xid, width, height, frameColours[0]))
            << "case " << f.name << ", width " << width << ", present " << again;
      }
    }
    f.close();
    DestroyWindow(w);
  }
}

// The window is unmapped and mapped again (the server keeps the contents of
// mapped windows only): it asks for the whole window, and the frame shown
// last goes back before any repaint.
TEST_F(X11Test, ExposeShowsTheLastFrameAgain) {
  X11_TEST_BEGIN();
  HWND w = openWindow("expose", 100, 100, 200, 150);
  ASSERT_NE(w, nullptr);
  Window xid = waitViewable("expose");
  ASSERT_NE(xid, 0u);
  Frames f{"double-buffered", true};
  ASSERT_TRUE(f.open(w));
  for (int i = 0; i < 3; ++i) {
    drawFrame(frameColours[i]);
    f.present();
  }
  ASSERT_TRUE(showsExactly(xid, 200, 150, frameColours[2]));

  Display* d = probe();
  XUnmapWindow(d, xid);
  XSync(d, False);
  paintMarker(xid, 200, 150);  // drawing on an unmapped window leaves no trace
  XMapWindow(d, xid);
  XSync(d, False);
  // The stand-in's queue runs: the expose arrives, nobody draws a new frame.
  ASSERT_TRUE(pumpUntil([&] {
    XWindowAttributes a;
    return XGetWindowAttributes(d, xid, &a) && a.map_state == IsViewable;
  }));
  // On a busy machine the expose may come late: wait for the frame to show.
  ::testing::AssertionResult shown = ::testing::AssertionFailure();
  EXPECT_TRUE(pumpUntil([&] {
    shown = showsExactly(xid, 200, 150, frameColours[2], 0);
    return bool(shown);
  })) << shown.message();
  f.close();
}

TEST_F(X11Test, PresentedFrameIsWhatTheServerShows) {
  X11_TEST_BEGIN();
  HWND w = openWindow("frame \xC3\xA9", 100, 100, 200, 150);
  ASSERT_NE(w, nullptr);
  Window xid = waitViewable("frame \xE9");  // WM_NAME is Latin-1
  ASSERT_NE(xid, 0u);

  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(probe(), xid, &a));
  xsession::Point at = xsession::clientOrigin(probe(), xid);
  EXPECT_EQ(at.x, 100);
  EXPECT_EQ(at.y, 100);
  EXPECT_EQ(a.width, 200);
  EXPECT_EQ(a.height, 150);

  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(probe(), xid, &hint));
  EXPECT_STREQ(hint.res_class, "tkLibWClass");
  XFree(hint.res_name);
  XFree(hint.res_class);
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* utf8 = nullptr;
  XGetWindowProperty(probe(), xid, XInternAtom(probe(), "_NET_WM_NAME", False), 0, 64, False,
                     XInternAtom(probe(), "UTF8_STRING", False), &type, &format, &items, &after,
                     &utf8);
  ASSERT_NE(utf8, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(utf8), items), "frame \xC3\xA9");
  XFree(utf8);

  presentPattern(w, 200, 150);
  EXPECT_TRUE(serverShowsPattern(xid, 200, 150));
}

TEST_F(X11NoShmTest, PresentedFrameIsWhatTheServerShows) {
  X11_TEST_BEGIN();
  HWND w = openWindow("plain", 100, 100, 200, 150);
  ASSERT_NE(w, nullptr);
  Window xid = waitViewable("plain");
  ASSERT_NE(xid, 0u);
  for (int frame = 0; frame < 2; ++frame) {
    presentPattern(w, 200, 150);
    EXPECT_TRUE(serverShowsPattern(xid, 200, 150)) << "frame " << frame;
  }
}

// XPutImage copies the pixels before it returns: one buffer, and each frame
// shows exactly as drawn.
TEST_F(X11NoShmTest, FramesInARowShowExactlyFromOneBuffer) {
  X11_TEST_BEGIN();
  for (Frames f : contextKinds) {
    std::string title = std::string("plain ") + f.name;
    HWND w = openWindow(title.c_str(), 100, 100, 200, 150);
    ASSERT_NE(w, nullptr) << "case " << f.name;
    Window xid = waitViewable(title);
    ASSERT_NE(xid, 0u) << "case " << f.name;
    ASSERT_TRUE(f.open(w)) << "case " << f.name;
    std::set<void*> pointers;
    for (int i = 0; i < kFrames; ++i) {
      paintMarker(xid, 200, 150);
      drawFrame(frameColours[i]);
      f.present();
      pointers.insert(f.pixels());
      EXPECT_TRUE(showsExactly(xid, 200, 150, frameColours[i])) << "case " << f.name << ", frame " << i;
    }
    EXPECT_EQ(pointers.size(), 1u) << "case " << f.name;
    paintMarker(xid, 200, 150);
    f.present();
    EXPECT_TRUE(showsExactly(xid, 200, 150, frameColours[kFrames - 1]))
        << "case " << f.name << ", nothing drawn";
    f.close();
    DestroyWindow(w);
  }
}

// A client size the server cannot take leaves the window without a buffer
// (presents do nothing); a later size that fits gives it one again.
TEST_F(X11Test, WindowTooLargeForABufferLivesWithoutOne) {
  X11_TEST_BEGIN();
  HWND w = openWindow("huge", 0, 0, 40000, 100);
  ASSERT_NE(w, nullptr);
  WsSurface s;
  EXPECT_FALSE(wsGetSurface(w, &s));
  EXPECT_EQ(s.pixels, nullptr);
  wsSurfaceWillWrite(w);
  wsSurfacePresent(w);
  Window xid = waitViewable("huge");
  ASSERT_NE(xid, 0u);
  XMoveResizeWindow(probe(), xid, 100, 100, 200, 150);
  XFlush(probe());
  ASSERT_TRUE(pumpUntil([&] { return wsGetSurface(w, &s); }));
  pumpFor(200);
  presentPattern(w, 200, 150);
  EXPECT_TRUE(serverShowsPattern(xid, 200, 150));
}

TEST_F(X11Test, ServerResizeAndMoveReachTheWindow) {
  X11_TEST_BEGIN();
  HWND w = openWindow("resize", 100, 100, 200, 150);
  ASSERT_NE(w, nullptr);
  Window xid = waitViewable("resize");
  ASSERT_NE(xid, 0u);
  seen.clear();
  XMoveResizeWindow(probe(), xid, 300, 200, 320, 240);
  XFlush(probe());
  EXPECT_TRUE(pumpUntil([] {
    return sawMessage(WM_SIZE, SIZE_RESTORED) && sawMessage(WM_MOVE, 0);
  }));
  for (const Seen& s : seen) {
    if (s.message == WM_SIZE) {
      EXPECT_EQ(LOWORD(s.lParam), 320);
      EXPECT_EQ(HIWORD(s.lParam), 240);
    }
    if (s.message == WM_MOVE) {
      EXPECT_EQ(GET_X_LPARAM(s.lParam), 300);
      EXPECT_EQ(GET_Y_LPARAM(s.lParam), 200);
    }
  }
  RECT client;
  ASSERT_TRUE(GetClientRect(w, &client));
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 240);
  pumpFor(200);
  presentPattern(w, 320, 240);
  EXPECT_TRUE(serverShowsPattern(xid, 320, 240));
}

TEST_F(X11Test, KeysArriveAsVirtualKeysWithTheirCharacters) {
  X11_TEST_BEGIN();
  struct Case {
    const char* name;
    std::vector<std::string> presses;  // one xdotool key command each
    UINT vk;
    unsigned chr;  // 0: no WM_CHAR
    bool shift;
  };
  const Case cases[] = {
      {"z", {"z"}, 'Z', 'z', false},
      {"shift+z", {"shift+z"}, 'Z', 'Z', true},
      {"shift+1", {"shift+1"}, '1', '!', true},
      {"7", {"7"}, '7', '7', false},
      {"ctrl+a", {"ctrl+a"}, 'A', 1, false},
      {"Return", {"Return"}, VK_RETURN, 13, false},
      {"Escape", {"Escape"}, VK_ESCAPE, 27, false},
      {"space", {"space"}, VK_SPACE, ' ', false},
      {"Left", {"Left"}, VK_LEFT, 0, false},
      {"Up", {"Up"}, VK_UP, 0, false},
      {"Right", {"Right"}, VK_RIGHT, 0, false},
      {"Down", {"Down"}, VK_DOWN, 0, false},
      {"KP_Up", {"KP_Up"}, VK_UP, 0, false},
      {"F1", {"F1"}, VK_F1, 0, false},
      {"F12", {"F12"}, VK_F12, 0, false},
      {"Tab", {"Tab"}, VK_TAB, 9, false},
      {"Delete", {"Delete"}, VK_DELETE, 0, false},
      {"Home", {"Home"}, VK_HOME, 0, false},
      {"End", {"End"}, VK_END, 0, false},
      {"Prior", {"Prior"}, VK_PRIOR, 0, false},
      {"Next", {"Next"}, VK_NEXT, 0, false},
      {"Insert", {"Insert"}, VK_INSERT, 0, false},
      {"BackSpace", {"BackSpace"}, VK_BACK, 8, false},
      {"comma", {"comma"}, VK_OEM_COMMA, ',', false},
      {"shift+slash", {"shift+slash"}, VK_OEM_2, '?', true},
      {"bracketleft", {"bracketleft"}, VK_OEM_4, '[', false},
      {"Control_R", {"Control_R"}, VK_CONTROL, 0, false},
      {"Shift_R", {"Shift_R"}, VK_SHIFT, 0, true},
      {"Shift_L", {"Shift_L"}, VK_SHIFT, 0, true},
      {"Caps Lock z", {"Caps_Lock", "z", "Caps_Lock"}, 'Z', 'Z', false},
  };
  HWND w = openWindow("keys", 100, 100, 200, 150);
  ASSERT_NE(w, nullptr);
  Window xid = waitViewable("keys");
  ASSERT_NE(xid, 0u);
  for (const Case& c : cases) {
    seen.clear();
    for (const std::string& p : c.presses)
      ASSERT_EQ(run("xdotool key --window " + std::to_string(xid) + " " + p), 0)
          << "case " << c.name;
    ASSERT_TRUE(pumpUntil([&] { return sawMessage(WM_KEYUP, c.vk); })) << "case " << c.name;
    int downs = 0;
    std::vector<unsigned> chars;
    for (const Seen& s : seen) {
      // A fresh key-down; xdotool presses a right-hand modifier after its
      // left-hand twin, which is then a repeat of the same virtual key.
      if (s.message == WM_KEYDOWN && s.wParam == c.vk && !(s.lParam & (1 << 30))) {
        ++downs;
        EXPECT_EQ(s.shiftDown, c.shift) << "case " << c.name;
      }
      if (s.message == WM_CHAR) chars.push_back(unsigned(s.wParam));
    }
    EXPECT_EQ(downs, 1) << "case " << c.name;
    std::vector<unsigned> expected;
    if (c.chr) expected.push_back(c.chr);
    EXPECT_EQ(chars, expected) << "case " << c.name;
  }
}

TEST_F(X11Test, HeldKeyRepeatsAsKeyDowns) {
  X11_TEST_BEGIN();
  HWND w = openWindow("repeat", 100, 100, 200, 150);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(waitViewable("repeat"), 0u);
  seen.clear();
  // A real press, held past the server's repeat delay, on the focused window.
  ASSERT_EQ(run("xdotool keydown a sleep 1.2 keyup a"), 0);
  ASSERT_TRUE(pumpUntil([] { return sawMessage(WM_KEYUP, 'A'); }));
  std::vector<UINT> keys;  // WM_KEYDOWN as 'd', repeat as 'r', WM_KEYUP as 'u'
  int chars = 0;
  for (const Seen& s : seen) {
    if (s.message == WM_KEYDOWN && s.wParam == 'A') keys.push_back(s.lParam & (1 << 30) ? 'r' : 'd');
    if (s.message == WM_KEYUP && s.wParam == 'A') keys.push_back('u');
    if (s.message == WM_CHAR && s.wParam == 'a') ++chars;
  }
  ASSERT_GE(keys.size(), 4u) << "no repeats arrived";
  EXPECT_EQ(keys.front(), UINT('d'));
  EXPECT_EQ(keys.back(), UINT('u'));
  for (std::size_t i = 1; i + 1 < keys.size(); ++i) EXPECT_EQ(keys[i], UINT('r')) << "at " << i;
  EXPECT_EQ(chars, int(keys.size()) - 1);
}

// The focus leaves while Shift is held: its release would go to the other
// window, so the window hears of it as the focus goes.
TEST_F(X11Test, FocusLeavingReleasesHeldKeys) {
  X11_TEST_BEGIN();
  HWND w = openWindow("focus", 100, 100, 200, 150);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(waitViewable("focus"), 0u);
  ASSERT_EQ(run("xdotool keydown shift"), 0);
  ASSERT_TRUE(pumpUntil([] { return sawMessage(WM_KEYDOWN, VK_SHIFT); }));
  EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
  seen.clear();

  Display* d = probe();
  Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 400, 400, 50, 50, 0, 0, 0);
  XMapWindow(d, other);
  XSync(d, False);
  for (int i = 0; i < 200; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, other, &a) && a.map_state == IsViewable) break;
    usleep(10000);
  }
  XSetInputFocus(d, other, RevertToParent, CurrentTime);
  XSync(d, False);
  EXPECT_TRUE(pumpUntil([] { return sawMessage(WM_KILLFOCUS, 0); }));
  EXPECT_TRUE(sawMessage(WM_KEYUP, VK_SHIFT));
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
  run("xdotool keyup shift");
}

TEST_F(X11Test, ButtonsWithCaptureReachTheWindowOutsideIt) {
  X11_TEST_BEGIN();
  struct Case {
    const char* name;
    int xButton;
    UINT down, up;
    int releaseX, releaseY;  // on the screen; the client area starts at (100, 100)
  };
  const Case cases[] = {
      {"left, released left of the window", 1, WM_LBUTTONDOWN, WM_LBUTTONUP, 97, 130},
      {"right, released above the window", 3, WM_RBUTTONDOWN, WM_RBUTTONUP, 150, 95},
      {"middle, released right of the window", 2, WM_MBUTTONDOWN, WM_MBUTTONUP, 310, 130},
  };
  HWND w = openWindow("buttons", 100, 100, 200, 150);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(waitViewable("buttons"), 0u);
  for (const Case& c : cases) {
    seen.clear();
    std::string b = std::to_string(c.xButton);
    // The press is handled (and the capture set) before the pointer leaves, as
    // with a hand on the mouse.
    ASSERT_EQ(run("xdotool mousemove 150 130 mousedown " + b), 0) << "case " << c.name;
    ASSERT_TRUE(pumpUntil([&] { return sawMessage(c.down, c.down == WM_LBUTTONDOWN ? MK_LBUTTON
                                                   : c.down == WM_RBUTTONDOWN  ? MK_RBUTTON
                                                                               : MK_MBUTTON); }))
        << "case " << c.name;
    ASSERT_EQ(run("xdotool mousemove " + std::to_string(c.releaseX) + " " +
                  std::to_string(c.releaseY) + " mouseup " + b),
              0)
        << "case " << c.name;
    ASSERT_TRUE(pumpUntil([&] {
      for (const Seen& s : seen)
        if (s.message == c.up) return true;
      return false;
    })) << "case " << c.name;
    int wantX = c.releaseX - 100, wantY = c.releaseY - 100;
    bool down = false, movedOut = false, up = false;
    for (const Seen& s : seen) {
      int x = GET_X_LPARAM(s.lParam), y = GET_Y_LPARAM(s.lParam);
      if (s.message == c.down) {
        down = true;
        EXPECT_EQ(x, 50) << "case " << c.name;
        EXPECT_EQ(y, 30) << "case " << c.name;
      }
      if (s.message == WM_MOUSEMOVE && down && x == wantX && y == wantY) movedOut = true;
      if (s.message == c.up) {
        up = true;
        EXPECT_EQ(x, wantX) << "case " << c.name;
        EXPECT_EQ(y, wantY) << "case " << c.name;
      }
    }
    EXPECT_TRUE(down) << "case " << c.name;
    EXPECT_TRUE(movedOut) << "case " << c.name;
    EXPECT_TRUE(up) << "case " << c.name;
  }
}

TEST_F(X11Test, CloseButtonArrivesAsCloseAndEndsTheLoop) {
  X11_TEST_BEGIN();
  HWND w = openWindow("close", 100, 100, 200, 150);
  ASSERT_NE(w, nullptr);
  Window xid = waitViewable("close");
  ASSERT_NE(xid, 0u);
  seen.clear();
  xsession::sendClose(probe(), xid);

  alarm(20);  // a loop that never ends fails the test instead of hanging it
  MSG m;
  int result;
  while ((result = GetMessageA(&m, nullptr, 0, 0)) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  alarm(0);
  EXPECT_EQ(result, 0);
  std::vector<UINT> order;
  for (const Seen& s : seen)
    if (s.message == WM_CLOSE || s.message == WM_DESTROY) order.push_back(s.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  // The server takes the destroy from the stand-in's connection in its own
  // time: a round trip on the test's connection does not wait for it.
  EXPECT_TRUE(pumpUntil([&] { return findByTitle("close") == 0; }))
      << "the X window outlived DestroyWindow";
}

TEST_F(X11Test, MessageBoxIsDismissedByItsButtonKeysAndCloseButton) {
  X11_TEST_BEGIN();
  enum Way { key, click, closeButton };
  struct Case {
    const char* caption;
    Way way;
    const char* keyName;
  };
  const Case cases[] = {
      {"Box Return", key, "Return"},
      {"Box Escape", key, "Escape"},
      {"Box OK", click, nullptr},
      {"Box close", closeButton, nullptr},
  };
  HWND w = openWindow("owner", 100, 100, 200, 150);
  ASSERT_NE(w, nullptr);
  Window owner = waitViewable("owner");
  ASSERT_NE(owner, 0u);
  for (const Case& c : cases) {
    // The user: waits for the box, then dismisses it.
    pid_t helper = forkUser(c.caption, [&](Display* d, Window box) {
      usleep(100000);
      if (c.way == key) {
        run(std::string("xdotool key ") + c.keyName);
      } else if (c.way == click) {
        XWindowAttributes a;
        XGetWindowAttributes(d, box, &a);
        int x, y;
        Window child;
        XTranslateCoordinates(d, box, a.root, a.width / 2, a.height - 28, &x, &y, &child);
        run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
      } else {
        xsession::sendClose(d, box);
      }
    });
    ASSERT_GE(helper, 0);
    alarm(20);
    EXPECT_EQ(MessageBoxA(w, "Something failed\nsecond line", c.caption, MB_OK), IDOK)
        << "case " << c.caption;
    alarm(0);
    int status = -1;
    waitpid(helper, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "case " << c.caption << ": helper status " << status;
    // The server takes the box's last requests from the stand-in's
    // connection in its own time.
    EXPECT_TRUE(pumpUntil([&] { return findByTitle(c.caption) == 0; }))
        << "case " << c.caption << ": box still there";
    Window focus = 0;
    EXPECT_TRUE(pumpUntil([&] {
      int revert;
      XGetInputFocus(probe(), &focus, &revert);
      return focus == owner;
    })) << "case " << c.caption << ": the keyboard did not come back";
  }
}

bool seenInBox(UINT message) {
  for (const Seen& s : seen)
    if (s.message == message && s.inBox) return true;
  return false;
}

// While a box is open the program's windows go on: a message posted before
// it and the paint after an expose reach the window procedure before the box
// is dismissed (by its user, or by the procedure once the paint came),
// and the close button of the program's window leads to the quit, which
// ends the box by itself and stays set for the program's own loop.
TEST_F(X11Test, MessageBoxKeepsDispatchingTheProgramsMessages) {
  X11_TEST_BEGIN();
  enum Way { posted, expose, closeWindow };
  struct Case {
    const char* caption;
    Way way;
    UINT awaited;
  };
  const Case cases[] = {
      {"Box posted", posted, WM_USER + 1},
      {"Box expose", expose, WM_PAINT},
      {"Box quit", closeWindow, WM_DESTROY},  // last: it ends the window
  };
  HWND w = openWindow("program", 100, 100, 200, 150);
  ASSERT_NE(w, nullptr);
  Window xid = waitViewable("program");
  ASSERT_NE(xid, 0u);
  for (const Case& c : cases) {
    seen.clear();
    // The paint closes the box, then looks at the queue for a while as the
    // toolkit's repaint request does: the close that this look reads from
    // the display still reaches the box.
    onMessage = [&](UINT message) {
      if (c.way != expose || !boxOpen || message != WM_PAINT) return;
      xsession::sendClose(probe(), findByTitle(c.caption));
      for (int i = 0; i < 20; ++i) {
        MSG m;
        PeekMessageA(&m, w, WM_PAINT, WM_PAINT, PM_NOREMOVE);
        usleep(10000);
      }
    };
    pid_t user = forkUser(c.caption, [&](Display* d, Window box) {
      if (c.way == posted) xsession::sendClose(d, box);
      if (c.way == expose) XClearArea(d, xid, 0, 0, 0, 0, True);
      if (c.way == closeWindow) xsession::sendClose(d, xid);
      XSync(d, False);
    });
    ASSERT_GE(user, 0);
    if (c.way == posted) PostMessageA(w, WM_USER + 1, 7, 0);
    alarm(20);
    boxOpen = true;
    EXPECT_EQ(MessageBoxA(c.way == closeWindow ? nullptr : w, "text", c.caption, MB_OK), IDOK)
        << "case " << c.caption;
    boxOpen = false;
    alarm(0);
    onMessage = nullptr;
    int status = -1;
    waitpid(user, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "case " << c.caption << ": user status " << status;
    EXPECT_TRUE(seenInBox(c.awaited)) << "case " << c.caption;
  }
  EXPECT_TRUE(seenInBox(WM_CLOSE));
  MSG m;
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0) << "the quit did not stay set";
}

TEST_F(X11Test, LostConnectionEndsTheProgramWithOneLine) {
  X11_TEST_BEGIN();
  EXPECT_EXIT(
      {
        HWND w = openWindow("lost", 100, 100, 200, 150);
        if (!w) _exit(2);
        pumpFor(200);
        kill(server.pid(), SIGTERM);
        MSG m;
        alarm(20);
        while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
        _exit(3);
      },
      ::testing::ExitedWithCode(1), "^arm: lost the connection to the X display\n$");
}

TEST_F(X11Test, LostConnectionWhileAMessageBoxIsOpenEndsTheProgramWithOneLine) {
  X11_TEST_BEGIN();
  EXPECT_EXIT(
      {
        HWND w = openWindow("lost", 100, 100, 200, 150);
        if (!w) _exit(2);
        pumpFor(200);
        pid_t server = this->server.pid();
        forkUser("Box lost", [server](Display*, Window) {
          kill(server, SIGTERM);
          _exit(0);  // its own connection is lost too
        });
        alarm(20);
        MessageBoxA(w, "text", "Box lost", MB_OK);
        _exit(3);
      },
      ::testing::ExitedWithCode(1), "^text\narm: lost the connection to the X display\n$");
}

// The WM_SIZE messages seen: their kind (wParam) and size (lParam).
using SizeSeen = std::pair<WPARAM, LPARAM>;
std::vector<SizeSeen> sizesSeen() {
  std::vector<SizeSeen> sizes;
  for (const Seen& s : seen)
    if (s.message == WM_SIZE) sizes.push_back({s.wParam, s.lParam});
  return sizes;
}

// Minimised, the window has a client area of 0 by 0 (SIZE_MINIMIZED) and no
// buffer, as the resize handler of a program expects; restored, it has its
// real size back (SIZE_RESTORED) and shows frames again. Restored twice: by
// mapping it (ICCCM) and by activating it (EWMH, as a task bar does).
TEST_F(X11UnderOpenboxTest, MinimiseGivesZeroSizeAndRestoreTheRealSize) {
  X11_TEST_BEGIN();
  HWND w = openWindow("minimise", 100, 100, 200, 150);
  ASSERT_NE(w, nullptr);
  Window xid = waitViewable("minimise");
  ASSERT_NE(xid, 0u);
  const char* restores[] = {"map", "activate"};
  for (const char* restore : restores) {
    // An expose from the manager may come after the frame and clear it
    // until the window shows the frame again; the queue runs meanwhile.
    presentPattern(w, 200, 150);
    ASSERT_TRUE(pumpUntil([&] { return serverShowsPattern(xid, 200, 150, 0); }))
        << "case " << restore;

    seen.clear();
    XIconifyWindow(probe(), xid, DefaultScreen(probe()));
    XFlush(probe());
    ASSERT_TRUE(pumpUntil([&] { return !sizesSeen().empty(); }))
        << "case " << restore << ": no WM_SIZE on minimise";
    EXPECT_EQ(sizesSeen(), (std::vector<SizeSeen>{{SIZE_MINIMIZED, MAKELPARAM(0, 0)}})) << "case " << restore;
    EXPECT_FALSE(xsession::viewable(probe(), xid)) << "case " << restore;
    RECT client{1, 1, 1, 1};
    ASSERT_TRUE(GetClientRect(w, &client));
    EXPECT_EQ(client.right, 0) << "case " << restore;
    EXPECT_EQ(client.bottom, 0) << "case " << restore;
    WsSurface s;
    EXPECT_FALSE(wsGetSurface(w, &s)) << "case " << restore << ": a buffer while minimised";

    seen.clear();
    if (std::string(restore) == "map") {
      XMapWindow(probe(), xid);
      XFlush(probe());
    } else {
      ASSERT_TRUE(xsession::run({"xdotool", "windowactivate", std::to_string(xid)}, display));
    }
    ASSERT_TRUE(pumpUntil([&] {
      return !sizesSeen().empty() && xsession::viewable(probe(), xid);
    })) << "case " << restore << ": not restored";
    EXPECT_EQ(sizesSeen(), (std::vector<SizeSeen>{{SIZE_RESTORED, MAKELPARAM(200, 150)}}))
        << "case " << restore;
    ASSERT_TRUE(GetClientRect(w, &client));
    EXPECT_EQ(client.right, 200) << "case " << restore;
    EXPECT_EQ(client.bottom, 150) << "case " << restore;
    pumpFor(100);
  }

  // A size change while minimised is kept for the restore.
  seen.clear();
  XIconifyWindow(probe(), xid, DefaultScreen(probe()));
  XFlush(probe());
  ASSERT_TRUE(pumpUntil([&] {
    return !sizesSeen().empty() && !xsession::viewable(probe(), xid);
  }));
  seen.clear();
  XResizeWindow(probe(), xid, 240, 180);
  XFlush(probe());
  ASSERT_TRUE(pumpUntil([&] {
    XWindowAttributes a;
    return XGetWindowAttributes(probe(), xid, &a) && a.width == 240 && a.height == 180;
  }));
  pumpFor(200);
  EXPECT_EQ(sizesSeen(), std::vector<SizeSeen>{}) << "a size while minimised";
  XMapWindow(probe(), xid);
  XFlush(probe());
  ASSERT_TRUE(pumpUntil([&] { return !sizesSeen().empty(); }));
  EXPECT_EQ(sizesSeen(), (std::vector<SizeSeen>{{SIZE_RESTORED, MAKELPARAM(240, 180)}}));
  presentPattern(w, 240, 180);
  EXPECT_TRUE(pumpUntil([&] { return serverShowsPattern(xid, 240, 180, 0); }));
}

// The manager reparents the window into its frame: the window stays at the
// asked place (its client area where the stand-in's metrics put it), and a
// move through the manager gives WM_MOVE with the new client origin.
TEST_F(X11UnderOpenboxTest, WindowKeepsItsPlaceInTheFrameAndManagerMovesGiveWmMove) {
  X11_TEST_BEGIN();
  HWND w = openWindow("move", 100, 100, 200, 150);
  ASSERT_NE(w, nullptr);
  Window xid = waitViewable("move");
  ASSERT_NE(xid, 0u);
  EXPECT_NE(xsession::frameOf(probe(), xid), 0u) << "the manager did not put the window in a frame";
  xsession::Point start = xsession::clientOrigin(probe(), xid);
  EXPECT_EQ(start.x, 100);
  EXPECT_EQ(start.y, 100);

  for (Move m : managerMoves) {
    seen.clear();
    xsession::Point now;
    ASSERT_NO_FATAL_FAILURE(moveByManager(xid, m, start, &now));
    bool moved = pumpUntil([&] {
      now = xsession::clientOrigin(probe(), xid);
      if (now == start) return false;
      for (auto s = seen.rbegin(); s != seen.rend(); ++s)
        if (s->message == WM_MOVE)
          return GET_X_LPARAM(s->lParam) == now.x && GET_Y_LPARAM(s->lParam) == now.y;
      return false;
    });
    EXPECT_TRUE(moved) << "case " << m.x << "," << m.y << ": no WM_MOVE to the client origin ("
                       << now.x << ", " << now.y << ")";
    EXPECT_FALSE(sawMessage(WM_SIZE, SIZE_RESTORED)) << "case " << m.x << "," << m.y;
    start = now;
  }
}

// The toolkit's recorded client origin follows the manager's moves (through
// WM_MOVE): the pointer position it gives is relative to the client area
// where the server now shows it.
TEST_F(X11UnderOpenboxTest, ToolkitPointerPositionFollowsManagerMoves) {
  X11_TEST_BEGIN();
  tkSetVisualFlags(tkVisualDouble);
  tkPlaceWindow(100, 100, 200, 150);
  ASSERT_EQ(tkOpenWindow("toolkit"), 1);
  Window xid = waitViewable("toolkit");
  ASSERT_NE(xid, 0u);
  Display* d = probe();
  xsession::Point before = xsession::clientOrigin(d, xid);
  for (Move m : managerMoves) {
    xsession::Point now;
    ASSERT_NO_FATAL_FAILURE(moveByManager(xid, m, before, &now));
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, now.x + 13, now.y + 17);
    XSync(d, False);
    int x = -1, y = -1;
    EXPECT_TRUE(pumpUntil([&] {
      tkGetPointerPosition(&x, &y);
      return x == 13 && y == 17;
    })) << "case " << m.x << "," << m.y << ": the pointer at client (13, 17) reads (" << x << ", "
        << y << ")";
    before = now;
  }
  tkShutWindow();
}

// Each runs in a process of its own, so the stand-in tries its one connection
// afresh.
TEST(X11NoDisplay, UnsetDisplayFailsCreationWithTheReason) {
  ARM_IN_FRESH_PROCESS();
  unsetenv("DISPLAY");
  ::testing::internal::CaptureStderr();
  HWND w = openWindow("none", 100, 100, 200, 150);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(err, "no display (DISPLAY is not set)\n");
}

TEST(X11NoDisplay, UnreachableDisplayFailsCreationNamingIt) {
  ARM_IN_FRESH_PROCESS();
  setenv("DISPLAY", ":59999", 1);
  ::testing::internal::CaptureStderr();
  HWND w = openWindow("none", 100, 100, 200, 150);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(err, "no display (cannot connect to X display \":59999\")\n");
}

}  // namespace
