// The shared layer's own state and helpers, split over its source files.
// Not a public header: only platform/winsys includes it.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/winsys/backend.h"
#include "platform/winsys/winsys.h"
#include "platform/winsys/winsys_surface.h"
#include "platform/winsys/winsys_testing.h"

namespace ws {

// Handle tokens: the kind in the high half, a counter in the low half, so
// the first window is 0x00010001 and its device context 0x00020001.
enum TokenKind : std::uint32_t {
  kindWindow = 1,
  kindDc = 2,
  kindPalette = 3,
  kindBrush = 4,
  kindIcon = 5,
  kindCursor = 6,
};
inline std::uintptr_t token(TokenKind kind, std::uint32_t index) {
  return (std::uintptr_t(kind) << 16) | (index & 0xffff);
}

inline HBRUSH stockBrush() { return reinterpret_cast<HBRUSH>(token(kindBrush, 0)); }
inline HPALETTE stockPalette() { return reinterpret_cast<HPALETTE>(token(kindPalette, 0)); }

// The frame around the client area, shared by AdjustWindowRect,
// GetSystemMetrics and the window rectangles.
constexpr int frameX = 4;
constexpr int frameY = 4;
constexpr int captionY = 19;
constexpr int borderY = 1;
constexpr int borderX = 1;
constexpr int topInset = captionY - borderY + frameY;  // outer top to client top

// Coordinates and sizes come from callers unchecked; sums wrap as the
// platform's 32-bit arithmetic does instead of overflowing.
inline int wrapAdd(int a, int b) { return int(std::uint32_t(a) + std::uint32_t(b)); }
inline int wrapSub(int a, int b) { return int(std::uint32_t(a) - std::uint32_t(b)); }

struct WindowClass {
  std::string name;
  UINT style;
  WNDPROC proc;
  HINSTANCE instance;
  HICON icon;
  HCURSOR cursor;
  HBRUSH background;
};

struct Window {
  WsWindow pub;  // what the backend sees
  std::shared_ptr<WindowClass> cls;
  DWORD style = 0;
  bool visible = false;
  bool destroying = false;
  bool disabled = false;  // owner of an open message box: no pointer input
  // Update region, kept as its bounding rectangle.
  bool invalid = false;
  bool erase = false;
  RECT update{0, 0, 0, 0};
  HDC dc = nullptr;
  bool hasListener = false;
  WsSurfaceListener listener{};
};

struct Palette {
  std::vector<PALETTEENTRY> entries;
  bool stock = false;
  // What the system palette holds of it since it was last realised.
  bool realized = false;
  std::vector<PALETTEENTRY> mapped;
};

// Keyboard or pointer input as it arrived. Keys have their window and
// message already (null: none takes them); which window pointer input goes
// to is decided when it is taken from the queue.
struct Input {
  bool key;
  HWND from;        // keys: the target; pointer: the window the backend reported
  UINT message;
  WPARAM wParam;
  LPARAM lParam;    // keys: repeat count and flags; pointer: unused
  int x, y;         // pointer: client coordinates in `from`
  POINT pt;         // screen position of the pointer
  DWORD time;
  DWORD chr;        // key-down: the character it yields, 0 for none
};

struct State {
  bool headlessChosen = false;
  bool connectTried = false;
  bool connected = false;
  WsBackend backend{};

  std::map<std::string, std::shared_ptr<WindowClass>> classes;  // key: lower-case name
  ATOM nextAtom = 0xC000;
  std::map<std::uintptr_t, std::unique_ptr<Window>> windows;  // by window token
  std::vector<std::uintptr_t> windowOrder;                    // creation order
  std::uint32_t nextWindow = 1;

  std::deque<MSG> posted;
  std::deque<Input> input;
  bool quit = false;
  int quitCode = 0;

  HWND capture = nullptr;
  HWND focus = nullptr;
  HWND active = nullptr;

  // Key state as the queue's reader sees it (GetKeyState) and as the input
  // side sees it (for characters and the modifier flags of pointer messages).
  BYTE keyDown[256]{};
  BYTE keyToggle[256]{};
  BYTE asyncDown[256]{};
  BYTE asyncToggle[256]{};
  unsigned buttonsHeld = 0;  // MK_ flags of the buttons that are down
  POINT lastPointer{0, 0};   // screen position of the last pointer input

  std::map<std::uintptr_t, Palette> palettes;  // by palette token
  std::uint32_t nextPalette = 1;
  std::map<std::uintptr_t, std::uintptr_t> dcPalette;  // dc token -> palette token
  long realizeResult = 0;
  bool realizeOverride = false;

  std::set<void*> localBlocks;

  int boxesOpen = 0;  // message boxes being shown; their modal loops run

  bool injected = false;  // the test interface injected input since last asked
  int failCount[int(wstest::Fail::Count)]{};
  void (*exitHook)(UINT) = nullptr;
  std::vector<wstest::MessageBoxRecord> messageBoxes;
  bool logging = false;
  std::vector<std::string> log;
};

State& state();

// The backend, connected on first use; null when the connection failed.
WsBackend* backend();
Window* findWindow(HWND h);
Window* findWindowByDc(HDC dc);
Window* fromPublic(WsWindow* w);
bool takeFail(wstest::Fail what);

// Sends a message: calls the window procedure directly.
LRESULT send(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
void post(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
void invalidate(Window* w, const RECT* rect, bool erase);
bool somethingWaiting();
// Focus and activation. activate sends WM_QUERYNEWPALETTE and WM_ACTIVATE;
// the focus is then given by DefWindowProcA's handling of WM_ACTIVATE.
void activate(Window* w);
void deactivate(Window* w);
void setFocus(HWND h);
void destroyNow(Window* w);
// Forgets every window without messages (test reset).
void forgetWindows();
void resetQueue();
void resetGdi();
DWORD tickCount();
void fillBackground(Window* w, const RECT& r);
HDC beginPaint(Window* w, PAINTSTRUCT* paint);
void endPaint(Window* w);

// Call log: a line per public call while logging is on.
std::string fmtHandle(const void* h);
std::string fmtText(const char* s);
std::string fmtText16(const WCHAR* s);
std::string fmtPtr(const void* p);
std::string fmtResource(const char* s);
std::string num(long long v);
std::string line(const char* name, std::initializer_list<std::string> args);
void logCall(const std::string& line);
std::string toUtf8(const WCHAR* s);

// Headless backend hooks for the test interface.
void headlessReset();
void headlessSetPointer(int x, int y);
void headlessSetOnWait(void (*script)(void*), void* user);
bool headlessRanOut();
int headlessFrames(const WsWindow* w);
bool headlessVisible(const WsWindow* w);

}  // namespace ws

// Records a public call: WS_LOG("Name", {ws::num(a), ws::fmtHandle(h)}).
#define WS_LOG(name, ...)                                          \
  do {                                                             \
    if (ws::state().logging) ws::logCall(ws::line(name, __VA_ARGS__)); \
  } while (0)
