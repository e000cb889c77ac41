// The headless backend: windows in memory, for tests. Each window keeps its
// pixels, visibility and the number of frames it has shown; input comes from
// the test interface and from the onWait script.
#include <cstdint>
#include <cstdlib>
#include <list>
#include <memory>

#include "platform/winsys/ws_state.h"

namespace {

struct FreePixels {
  void operator()(void* p) const { std::free(p); }
};

struct HeadlessWindow {
  bool visible = false;
  int frames = 0;
  std::unique_ptr<std::uint8_t, FreePixels> pixels;
};

// As on X, whose sizes are 16-bit: a larger client area has no buffer.
constexpr int kMaxSize = 32767;

// Owned here rather than by the window record, so that windows still open at
// exit are released with the rest of the process's statics.
std::list<HeadlessWindow> records;

POINT pointer{0, 0};
void (*waitScript)(void*) = nullptr;
void* waitUser = nullptr;
bool ranOut = false;

HeadlessWindow* native(const WsWindow* w) { return static_cast<HeadlessWindow*>(w->native); }

bool createWindow(WsWindow* w) {
  records.emplace_back();
  w->native = &records.back();
  return true;
}

void showWindow(WsWindow* w) { native(w)->visible = true; }

void destroyWindow(WsWindow* w) {
  HeadlessWindow* n = native(w);
  records.remove_if([n](const HeadlessWindow& r) { return &r == n; });
  w->native = nullptr;
  w->surface = WsSurface{nullptr, 0, 0, 0};
}

bool allocSurface(WsWindow* w) {
  HeadlessWindow* n = native(w);
  n->pixels.reset();
  w->surface = WsSurface{nullptr, w->width, w->height, 0};
  if (ws::takeFail(wstest::Fail::Surface)) return false;
  if (w->width > kMaxSize || w->height > kMaxSize) return false;
  w->surface.stride = w->width * 4;
  std::size_t bytes = std::size_t(w->width) * std::size_t(w->height) * 4;
  // Never empty, so that a 0 by 0 window still has a buffer address. Zeroed
  // pages cost nothing until drawn into.
  n->pixels.reset(static_cast<std::uint8_t*>(std::calloc(bytes ? bytes : 4, 1)));
  if (!n->pixels) return false;
  w->surface.pixels = n->pixels.get();
  return true;
}

void waitSurface(WsWindow*) {}

// The buffer is what the window shows; presenting it counts a frame.
void present(WsWindow* w) { ++native(w)->frames; }

// Only a wait brings input: the script's, or else every window is closed so
// that a loop ends instead of hanging.
void pump(bool block) {
  if (!block) return;
  ws::state().injected = false;
  if (waitScript) waitScript(waitUser);
  // Input that leaves nothing in the queue (a resize to an empty client
  // area) still counts: the script has not run out.
  if (ws::state().injected || ws::somethingWaiting()) return;
  ranOut = true;
  for (std::uintptr_t t : std::vector<std::uintptr_t>(ws::state().windowOrder)) {
    if (ws::Window* w = ws::findWindow(reinterpret_cast<HWND>(t))) ws_inputClose(&w->pub);
  }
}

// The user reads the box while the program goes on: what waits is
// dispatched, and OK is pressed once nothing is left.
void messageBox(const char*, const char*) { ws::runModalLoop(); }

bool cursorPos(POINT* p) {
  *p = pointer;
  return true;
}

// US layout.
unsigned charForKey(UINT vk, bool shift, bool capsLock) {
  static const char shiftedDigits[] = ")!@#$%^&*(";
  if (vk >= 'A' && vk <= 'Z') return (shift != capsLock) ? vk : vk - 'A' + 'a';
  if (vk >= '0' && vk <= '9') return shift ? unsigned(shiftedDigits[vk - '0']) : vk;
  switch (vk) {
    case VK_SPACE: return 32;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_TAB: return 9;
    case VK_BACK: return 8;
    default: return 0;
  }
}

}  // namespace

bool wsConnectHeadless(WsBackend* table) {
  *table = WsBackend{};
  table->name = "headless";
  table->createWindow = createWindow;
  table->showWindow = showWindow;
  table->destroyWindow = destroyWindow;
  table->allocSurface = allocSurface;
  table->waitSurface = waitSurface;
  table->present = present;
  table->pump = pump;
  table->messageBox = messageBox;
  table->cursorPos = cursorPos;
  table->charForKey = charForKey;
  return true;
}

namespace ws {

void headlessReset() {
  pointer = POINT{0, 0};
  waitScript = nullptr;
  waitUser = nullptr;
  ranOut = false;
}

void headlessSetPointer(int x, int y) { pointer = POINT{x, y}; }

void headlessSetOnWait(void (*script)(void*), void* user) {
  waitScript = script;
  waitUser = user;
}

bool headlessRanOut() { return ranOut; }

int headlessFrames(const WsWindow* w) { return w->native ? native(w)->frames : 0; }

bool headlessVisible(const WsWindow* w) { return w->native && native(w)->visible; }

}  // namespace ws
