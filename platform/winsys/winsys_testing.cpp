// The test interface: backend choice, reset, failure switches, headless
// input and read-back.
#include <algorithm>

#include "platform/winsys/ws_state.h"

namespace {

// Plays the part of the display and the user for tests, and reads back what the window layer made
// of it. Injecting calls go through target(), which ignores unknown windows, and then mostly enter
// by the ws_input functions. Keys and pointer events are only queued, so the program sees them
// when it next reads its messages. Reading calls use window() or the shared state directly and do
// not count as input. Call reset() between tests, since failure switches, logs and palettes
// otherwise carry over.
ws::Window* window(HWND h) { return ws::findWindow(h); }

// Input for a window: it exists, and the wait that runs a script sees that
// the script injected something.
ws::Window* target(HWND h) {
  ws::Window* w = ws::findWindow(h);
  // GetMessageA and WaitMessage check this after a headless wait. While it is false each wait
  // counts as fruitless, and they give up after the fourth.
  if (w) ws::state().injected = true;
  return w;
}

// Headless input keeps the pointer where the event says it is.
void placePointer(ws::Window* w, int x, int y) {
  // Client coordinates become screen ones: 10, 20 in a window whose client area starts at 100, 50
  // puts the pointer at 110, 70.
  if (ws::state().headlessChosen)
    ws::headlessSetPointer(ws::wrapAdd(w->pub.clientX, x), ws::wrapAdd(w->pub.clientY, y));
}

}  // namespace

namespace wstest {

void useHeadless() {
  ws::State& s = ws::state();
  if (s.headlessChosen) return;
  s.headlessChosen = true;
  // With no window open, the earlier attempt is forgotten and the next backend() call connects
  // headless. With windows open, the present connection stays.
  if (s.windows.empty()) {
    s.connectTried = false;
    s.connected = false;
  }
}

void reset() {
  ws::State& s = ws::state();
  // Windows go first, so that anything this leaves in the queue or the log is cleared by the steps
  // below. The choice of backend outlives a reset.
  ws::forgetWindows();
  ws::resetQueue();
  ws::resetGdi();
  std::fill(std::begin(s.failCount), std::end(s.failCount), 0);
  s.messageBoxes.clear();
  s.injected = false;
  s.logging = false;
  s.log.clear();
  s.exitHook = nullptr;
  if (s.headlessChosen) ws::headlessReset();
}

void fail(Fail what, int count) {
  int i = int(what);
  if (i >= 0 && i < int(std::size(ws::state().failCount))) ws::state().failCount[i] = count;
}

void setRealizeResult(long result) {
  ws::state().realizeOverride = true;
  ws::state().realizeResult = result;
}

void keyDown(HWND w, UINT virtualKey, bool repeat) {
  // The window is only checked for existence: ws_inputKey sends the key to the window with the
  // focus, which may be another one. The final 0 leaves the character to the backend's layout and
  // the current Shift, Caps Lock and Control.
  if (ws::Window* p = target(w)) ws_inputKey(&p->pub, virtualKey, true, repeat, 0);
}

void keyUp(HWND w, UINT virtualKey) {
  if (ws::Window* p = target(w)) ws_inputKey(&p->pub, virtualKey, false, false, 0);
}

void typeChar(HWND w, unsigned code) {
  // Goes straight to the window, past focus, key state and TranslateMessage. Being posted, it is
  // read before input that was queued earlier.
  if (target(w)) ws::post(w, WM_CHAR, code, 1);
}

void tapKey(HWND w, UINT virtualKey) {
  keyDown(w, virtualKey);
  keyUp(w, virtualKey);
}

void buttonDown(HWND w, int button, int x, int y) {
  if (ws::Window* p = target(w)) {
    placePointer(p, x, y);
    // The receiver is settled when the message is taken, not here: a capture set in the meantime
    // gets the event, and a window hidden or disabled by then does not.
    ws_inputButton(&p->pub, button, true, x, y);
  }
}

void buttonUp(HWND w, int button, int x, int y) {
  if (ws::Window* p = target(w)) {
    placePointer(p, x, y);
    ws_inputButton(&p->pub, button, false, x, y);
  }
}

void pointerMove(HWND w, int x, int y) {
  if (ws::Window* p = target(w)) {
    placePointer(p, x, y);
    ws_inputMove(&p->pub, x, y);
  }
}

void resize(HWND w, int width, int height) {
  if (ws::Window* p = target(w)) ws_inputSize(&p->pub, width, height, false);
}

void moveWindow(HWND w, int x, int y) {
  if (ws::Window* p = target(w)) ws_inputMoved(&p->pub, x, y);
}

void close(HWND w) {
  if (ws::Window* p = target(w)) ws_inputClose(&p->pub);
}

void deactivate(HWND w) {
  if (ws::Window* p = target(w)) ws_inputFocus(&p->pub, false);
}

void activate(HWND w) {
  if (ws::Window* p = target(w)) ws_inputFocus(&p->pub, true);
}

void onWait(void (*script)(void* user), void* user) { ws::headlessSetOnWait(script, user); }

bool ranOutOfInput() { return ws::headlessRanOut(); }

std::uint32_t Pixels::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
  // The size can be set while bgra is empty, as windowPixels returns it for a window without a
  // buffer.
  if (i + 3 >= bgra.size()) return 0;
  // Blue is the lowest byte, so the value reads 0xAARRGGBB: bytes 10 20 30 FF give 0xFF302010.
  return std::uint32_t(bgra[i]) | std::uint32_t(bgra[i + 1]) << 8 |
         std::uint32_t(bgra[i + 2]) << 16 | std::uint32_t(bgra[i + 3]) << 24;
}

Pixels windowPixels(HWND w) {
  Pixels out;
  ws::Window* p = window(w);
  if (!p) return out;
  out.width = p->pub.width;
  out.height = p->pub.height;
  const WsSurface& sf = p->pub.surface;
  if (!sf.pixels) return out;
  out.bgra.assign(std::size_t(out.width) * std::size_t(out.height) * 4, 0);
  // Client area and buffer may differ in size, so only the common part is copied and the rest
  // stays zero. Source rows lie stride bytes apart, while rows in the result are packed: with a
  // client width of 4, row 1 starts at byte 16.
  int rows = std::min(out.height, sf.height);
  int cols = std::min(out.width, sf.width);
  for (int y = 0; y < rows; ++y) {
    const auto* src = static_cast<const std::uint8_t*>(sf.pixels) + std::size_t(y) * sf.stride;
    std::copy(src, src + std::size_t(cols) * 4, out.bgra.begin() + std::size_t(y) * out.width * 4);
  }
  return out;
}

int framesShown(HWND w) {
  ws::Window* p = window(w);
  return (p && ws::state().headlessChosen) ? ws::headlessFrames(&p->pub) : 0;
}

bool isVisible(HWND w) {
  ws::Window* p = window(w);
  return p && p->visible;
}

bool isWindow(HWND w) { return window(w) != nullptr; }

HWND captureWindow() { return ws::state().capture; }

std::string windowTitle(HWND w) {
  ws::Window* p = window(w);
  return p ? p->pub.title : std::string();
}

bool paintPending(HWND w) {
  ws::Window* p = window(w);
  return p && p->invalid;
}

// A pending quit or paint is not counted, as neither is stored as a message; ask quitPosted() and
// paintPending().
int queuedMessages() { return int(ws::state().posted.size() + ws::state().input.size()); }

bool quitPosted() { return ws::state().quit; }

std::vector<MessageBoxRecord> messageBoxes() { return ws::state().messageBoxes; }

void startCallLog() { ws::state().logging = true; }
// The lines so far are kept, and a later start adds to them; reset() empties the log.
void stopCallLog() { ws::state().logging = false; }
std::vector<std::string> callLog() { return ws::state().log; }

std::vector<PALETTEENTRY> paletteEntries(HPALETTE p) {
  auto& all = ws::state().palettes;
  // The stock palette may not exist yet, and this call creates it. It is a logged call like any
  // other.
  if (p == ws::stockPalette()) GetStockObject(DEFAULT_PALETTE);
  auto it = all.find(reinterpret_cast<std::uintptr_t>(p));
  return it == all.end() ? std::vector<PALETTEENTRY>() : it->second.entries;
}

HPALETTE selectedPalette(HDC dc) {
  auto& held = ws::state().dcPalette;
  // Uses find, because indexing would add a record for a DC that has none.
  auto it = held.find(reinterpret_cast<std::uintptr_t>(dc));
  return it == held.end() ? nullptr : reinterpret_cast<HPALETTE>(it->second);
}

bool paletteExists(HPALETTE p) {
  return p && ws::state().palettes.count(reinterpret_cast<std::uintptr_t>(p)) != 0;
}

int liveLocalBlocks() { return int(ws::state().localBlocks.size()); }

bool windowClass(HWND w, ClassRecord* record) {
  ws::Window* p = window(w);
  if (!p || !record) return false;
  const ws::WindowClass& c = *p->cls;
  *record = ClassRecord{c.name, c.style, c.proc, c.instance, c.icon, c.cursor, c.background};
  return true;
}

// ExitProcess still ends the process when the hook returns, so a test that wants to go on must
// leave the hook another way, such as by throwing.
void onExitProcess(void (*hook)(UINT code)) { ws::state().exitHook = hook; }

}  // namespace wstest
