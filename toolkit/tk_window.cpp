// The toolkit's state, its setters, placement, opening and closing of the
// window, presenting a frame, the pointer position and the error box.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "platform/glbind/glbind.h"
#include "toolkit/tk_state.h"

TkWindowState tkState = {
    0,                 // originX
    0,                 // originY
    100,               // width
    100,               // height
    tkVisualIndexed,   // visualFlags
    3,                 // spareWord
    0,                 // spareNumber
    1,                 // systemPlacement
    nullptr,           // window
    nullptr,           // deviceContext
    nullptr,           // palette
    1,                 // spareFlag
    nullptr,           // spareHandler
    nullptr,           // resizeHandler
    nullptr,           // paintHandler
    nullptr,           // keyHandler
    nullptr,           // buttonDownHandler
    nullptr,           // buttonUpHandler
    nullptr,           // pointerMoveHandler
    nullptr,           // idleHandler
    "tkLibWClass",
    u"tkLibWClass",
};

namespace {

// Coordinates the caller gives are used unchecked, so sums wrap like the
// platform's 32-bit arithmetic instead of overflowing.
int wrapAdd(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

int wrapSub(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The client origin expected when the window's outer corner lies at (x, y).
// The four metrics are read in this order on purpose.
void setOriginFromOuterCorner(int x, int y) {
  int frameX = GetSystemMetrics(SM_CXFRAME);
  int caption = GetSystemMetrics(SM_CYCAPTION);
  int border = GetSystemMetrics(SM_CYBORDER);
  int frameY = GetSystemMetrics(SM_CYFRAME);
  tkState.originX = wrapAdd(x, frameX);
  tkState.originY = wrapAdd(wrapSub(wrapAdd(y, caption), border), frameY);
}

}  // namespace

void tkSetSpareHandler(TkSpareHandler handler) { tkState.spareHandler = handler; }
void tkSetResizeHandler(TkResizeHandler handler) { tkState.resizeHandler = handler; }
void tkSetPaintHandler(TkPaintHandler handler) { tkState.paintHandler = handler; }
void tkSetKeyHandler(TkKeyHandler handler) { tkState.keyHandler = handler; }
void tkSetButtonDownHandler(TkPointerHandler handler) { tkState.buttonDownHandler = handler; }
void tkSetButtonUpHandler(TkPointerHandler handler) { tkState.buttonUpHandler = handler; }
void tkSetPointerMoveHandler(TkPointerHandler handler) { tkState.pointerMoveHandler = handler; }
void tkSetIdleHandler(TkIdleHandler handler) { tkState.idleHandler = handler; }
void tkSetVisualFlags(int flags) { tkState.visualFlags = flags; }

void tkSetSpareFlag(int value) { tkState.spareFlag = static_cast<unsigned char>(value & 0xFF); }
void tkSetSpareWord(int value) { tkState.spareWord = value; }

int tkSetSpareNumber(int value) {
  tkState.spareNumber = value;
  return 1;
}

int tkGetSpareWord() { return tkState.spareWord; }
int tkGetSpareNumber() { return tkState.spareNumber; }
int tkGetVisualFlags() { return tkState.visualFlags; }
HWND tkGetWindow() { return tkState.window; }
HDC tkGetDeviceContext() { return tkState.deviceContext; }

void tkPlaceWindow(int x, int y, int width, int height) {
  // Only x is compared: y = CW_USEDEFAULT alone is an ordinary coordinate.
  if (x == CW_USEDEFAULT) {
    tkState.systemPlacement = 1;
    x = 0;
    y = 0;
  } else {
    tkState.systemPlacement = 0;
  }
  setOriginFromOuterCorner(x, y);
  tkState.width = width;
  tkState.height = height;
}

int tkOpenWindowEx(const void* title, int wide) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
  HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
  HBRUSH background = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));

  // Registered on every opening: a second opening fails here by design.
  ATOM registered;
  if (wide) {
    WNDCLASSW wc = {CS_HREDRAW | CS_VREDRAW, tkHandleMessage, 0, 0, instance, icon, cursor,
                    background, nullptr, tkState.classNameWide};
    registered = RegisterClassW(&wc);
  } else {
    WNDCLASSA wc = {CS_HREDRAW | CS_VREDRAW, tkHandleMessage, 0, 0, instance, icon, cursor,
                    background, nullptr, tkState.classNameAnsi};
    registered = RegisterClassA(&wc);
  }
  if (registered == 0) {
    tkShowError("Failed to register window class\n");
    return 0;
  }

  RECT rect = {tkState.originX, tkState.originY, wrapAdd(tkState.originX, tkState.width),
               wrapAdd(tkState.originY, tkState.height)};
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);

  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  int x = tkState.systemPlacement ? CW_USEDEFAULT : rect.left;
  int y = tkState.systemPlacement ? CW_USEDEFAULT : rect.top;
  int outerWidth = wrapSub(rect.right, rect.left);
  int outerHeight = wrapSub(rect.bottom, rect.top);
  if (wide) {
    tkState.window = CreateWindowExW(0, tkState.classNameWide, static_cast<LPCWSTR>(title), style,
                                     x, y, outerWidth, outerHeight, nullptr, nullptr, instance,
                                     nullptr);
  } else {
    tkState.window = CreateWindowExA(0, tkState.classNameAnsi, static_cast<LPCSTR>(title), style,
                                     x, y, outerWidth, outerHeight, nullptr, nullptr, instance,
                                     nullptr);
  }
  if (tkState.window == nullptr) {
    tkShowError("create window failed\n");
    return 0;
  }

  if (tkState.systemPlacement) {
    RECT outer = {0, 0, 0, 0};
    GetWindowRect(tkState.window, &outer);
    setOriginFromOuterCorner(outer.left, outer.top);
  }

  tkState.deviceContext = GetDC(tkState.window);
  if (tkState.deviceContext == nullptr) {
    tkShowError("Could not get an HDC for window 0x%08lX\n",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(tkState.window)));
    return 0;
  }
  ShowWindow(tkState.window, SW_SHOWDEFAULT);

  int rgb = 1;
  if (tkState.visualFlags & tkVisualIndexed) {
    rgb = 0;
    // Before the context exists: the refresh this queues gives the context
    // its colours once the loop runs.
    tkLoadPaletteColors(17, tkBasicColors);
  }
  int doubleBuffer = (tkState.visualFlags & tkVisualDouble) ? 1 : 0;

  GlbContext context = glbCreateContext(tkState.window, &tkState.palette, rgb, doubleBuffer);
  if (context == nullptr) return 0;
  glbMakeCurrent(context);
  return 1;
}

int tkOpenWindow(const char* title) { return tkOpenWindowEx(title, 0); }

void tkPresentFrame() { glbPresent(); }

void tkGetPointerPosition(int* x, int* y) {
  if (x) *x = 0;
  if (y) *y = 0;
  POINT cursor;
  if (!GetCursorPos(&cursor)) return;
  if (x) *x = wrapSub(cursor.x, tkState.originX);
  if (y) *y = wrapSub(cursor.y, tkState.originY);
}

void tkDropWindow(HWND window) {
  if (window) DestroyWindow(window);
}

void tkShutWindow() {
  tkDropWindow(tkState.window);
  glbDestroyCurrent();
}

void tkExitNow() {
  tkDropWindow(tkState.window);
  ExitProcess(0);
}

void tkShowError(const char* format, ...) {
  // 256 bytes: a longer message is cut at 255 characters.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  MessageBoxA(GetFocus(), text, "Error", MB_OK);
}
