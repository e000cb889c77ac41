// The shared layer's state, backend connection and call log, and the calls
// that need no window: metrics, modules, resources, message boxes, the
// pointer and process exit.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/winsys/ws_state.h"

namespace ws {

// Keeps the one set of state that the Win32 calls share, and connects to a display only when
// something first asks for it. Handles are numbers, not pointers: findWindow() looks each one up,
// so a stale handle gives null instead of a dead object. The calls log their arguments first, then
// do their work on the shared state, reaching the display through backend(). A null backend, or a
// null entry in its table, is an expected case that callers test for.
State& state() {
  static State s;
  return s;
}

WsBackend* backend() {
  State& s = state();
  // The flag is set before connecting, so a failed attempt is not repeated: later calls get null
  // at once. wstest::useHeadless() clears it when no window exists.
  if (!s.connectTried) {
    s.connectTried = true;
    // Filled locally and copied on success only, so a failed attempt leaves nothing in s.backend.
    WsBackend table{};
    s.connected = s.headlessChosen ? wsConnectHeadless(&table) : wsConnectX11(&table);
    if (s.connected) s.backend = table;
  }
  return s.connected ? &s.backend : nullptr;
}

Window* findWindow(HWND h) {
  if (!h) return nullptr;
  auto it = state().windows.find(reinterpret_cast<std::uintptr_t>(h));
  return it == state().windows.end() ? nullptr : it->second.get();
}

Window* findWindowByDc(HDC dc) {
  if (!dc) return nullptr;
  // A device context has no record here: its low 16 bits are its window's number, from which the
  // window handle is rebuilt and looked up. Once the window is gone, its DC gives null too.
  std::uintptr_t t = reinterpret_cast<std::uintptr_t>(dc);
  if ((t >> 16) != kindDc) return nullptr;
  return findWindow(reinterpret_cast<HWND>(token(kindWindow, std::uint32_t(t & 0xffff))));
}

Window* fromPublic(WsWindow* w) { return w ? findWindow(w->handle) : nullptr; }

// A count of 0 lets the call through, a positive one fails that many calls, and a negative one is
// not counted down and fails until it is changed. With 2, two calls return true and the third
// false.
bool takeFail(wstest::Fail what) {
  int& n = state().failCount[int(what)];
  if (n == 0) return false;
  if (n > 0) --n;
  return true;
}

DWORD tickCount() {
  static const auto start = std::chrono::steady_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  // Counted from the first call, not from system start. The cast wraps after 2^32 ms, about 49.7
  // days, so compare times by unsigned subtraction.
  return DWORD(ms.count());
}

std::string toUtf8(const WCHAR* s) {
  std::string out;
  if (!s) return out;
  for (std::size_t i = 0; s[i]; ++i) {
    std::uint32_t c = s[i];
    // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written
    // below as F0 9F 98 80. Looking at s[i + 1] stays in bounds, as s[i] is not the terminator. A
    // lone surrogate takes the three-byte form.
    if (c >= 0xD800 && c <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (std::uint32_t(s[i + 1]) - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string num(long long v) { return std::to_string(v); }

std::string fmtHandle(const void* h) {
  if (!h) return "0";
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(h)));
  return buf;
}

std::string inQuotes(std::string text) {
  text.insert(text.begin(), '"');
  text.push_back('"');
  return text;
}

std::string fmtText(const char* s) { return s ? inQuotes(s) : "0"; }
std::string fmtText16(const WCHAR* s) { return s ? inQuotes(toUtf8(s)) : "0"; }
// An address would differ from run to run, so the log shows only whether a pointer was given.
std::string fmtPtr(const void* p) { return p ? "&" : "0"; }

// A resource name is either text or a small integer in a pointer.
std::string fmtResource(const char* s) {
  std::uintptr_t v = reinterpret_cast<std::uintptr_t>(s);
  return v < 0x10000 ? num(static_cast<long long>(v)) : fmtText(s);
}

std::string line(const char* name, std::initializer_list<std::string> args) {
  std::string out = name;
  out += '(';
  bool first = true;
  for (const std::string& a : args) {
    if (!first) out += ", ";
    out += a;
    first = false;
  }
  out += ')';
  return out;
}

void logCall(const std::string& l) { state().log.push_back(l); }

}  // namespace ws

using namespace ws;

int GetSystemMetrics(int index) {
  WS_LOG("GetSystemMetrics", {num(index)});
  switch (index) {
    case SM_CXSCREEN: return 1280;
    case SM_CYSCREEN: return 1024;
    case SM_CYCAPTION: return captionY;
    case SM_CXBORDER: return borderX;
    case SM_CYBORDER: return borderY;
    case SM_CXFRAME: return frameX;
    case SM_CYFRAME: return frameY;
    default: return 0;
  }
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
  WS_LOG("AdjustWindowRect", {fmtPtr(rect), num(style), num(menu)});
  if (!rect) return FALSE;
  // Grows a client rectangle to the outer one; style and menu do not affect it. 0, 0, 640, 480
  // becomes -frameX, -topInset, 640 + frameX, 480 + frameY.
  rect->left = wrapSub(rect->left, frameX);
  rect->right = wrapAdd(rect->right, frameX);
  rect->top = wrapSub(rect->top, topInset);
  rect->bottom = wrapAdd(rect->bottom, frameY);
  return TRUE;
}

HINSTANCE GetModuleHandleA(LPCSTR moduleName) {
  WS_LOG("GetModuleHandleA", {fmtText(moduleName)});
  return moduleName ? nullptr : reinterpret_cast<HINSTANCE>(std::uintptr_t(0x00400000));
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  WS_LOG("LoadIconA", {fmtHandle(instance), fmtResource(name)});
  if (instance || name != IDI_APPLICATION) return nullptr;
  return reinterpret_cast<HICON>(token(kindIcon, 1));
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  WS_LOG("LoadCursorA", {fmtHandle(instance), fmtResource(name)});
  if (instance || name != IDC_ARROW) return nullptr;
  return reinterpret_cast<HCURSOR>(token(kindCursor, 1));
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  WS_LOG("MessageBoxA", {fmtHandle(owner), fmtText(text), fmtText(caption), num(type)});
  State& s = state();
  std::string t = text ? text : "";
  std::string c = caption ? caption : "";
  s.messageBoxes.push_back({owner, t, c, type});
  std::fputs(t.c_str(), stderr);
  if (t.empty() || t.back() != '\n') std::fputc('\n', stderr);
  std::fflush(stderr);
  // The owner is disabled while the box is open, and enabled again after.
  Window* w = findWindow(owner);
  bool wasDisabled = w && w->disabled;
  if (w) w->disabled = true;
  // While this is above zero, route() refuses keys for the program's windows. It is a count
  // because boxes can nest: closing the inner one must not give the keyboard back early.
  ++s.boxesOpen;
  if (WsBackend* b = backend()) {
    if (b->messageBox) b->messageBox(t.c_str(), c.c_str());
  }
  --s.boxesOpen;
  // Looked up again, because window procedures that run while the box is open may destroy the
  // owner and leave w dangling. An owner that was disabled beforehand stays so.
  if ((w = findWindow(owner))) w->disabled = wasDisabled;
  return IDOK;
}

BOOL GetCursorPos(POINT* point) {
  WS_LOG("GetCursorPos", {fmtPtr(point)});
  if (!point) return FALSE;
  // Zeroed first, so each later failure leaves 0, 0. The backend writes to a local that is copied
  // only on success.
  point->x = 0;
  point->y = 0;
  if (takeFail(wstest::Fail::CursorPos)) return FALSE;
  WsBackend* b = backend();
  if (!b || !b->cursorPos) return FALSE;
  POINT p{0, 0};
  if (!b->cursorPos(&p)) return FALSE;
  *point = p;
  return TRUE;
}

void ExitProcess(UINT exitCode) {
  WS_LOG("ExitProcess", {num(exitCode)});
  if (void (*hook)(UINT) = state().exitHook) hook(exitCode);
  _exit(int(exitCode));
}
