// The stand-in's test interface: select the headless backend, inject input,
// make chosen calls fail, read back pixels, message boxes and a call log.
// Tests only; a program never includes this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/winsys/winsys.h"

namespace wstest {

// Selects the headless backend. Call before the first window is created;
// without it the stand-in uses the x11 backend.
void useHeadless();

// Puts the stand-in back into its state at process start (keeps the backend
// choice): windows are forgotten without messages, classes unregistered, the
// queue, quit flag, capture, key state, failure switches, message boxes and
// call log emptied, the headless screen and pointer reset.
void reset();

// Calls that can be made to fail. Each switch fails the next `count` calls of
// its kind (count -1: every call until cleared with count 0).
enum class Fail {
  RegisterClass,   // RegisterClassA/W return 0
  CreateWindow,    // CreateWindowExA/W return null (no messages are sent)
  GetDC,           // GetDC returns null
  CreateContext,   // the rendering binding makes no context
  LocalAlloc,      // LocalAlloc returns null
  CreatePalette,   // CreatePalette returns null
  SelectPalette,   // SelectPalette returns null
  PostMessage,     // PostMessageA returns 0 and posts nothing
  Surface,         // the pixel buffer for a window size cannot be had
  CursorPos,       // GetCursorPos returns 0 and gives (0, 0)
  Count,           // not a switch: the number of them
};
void fail(Fail what, int count = 1);

// What RealizePalette answers instead of the number of entries it newly
// mapped; it still maps them. Pass -1 to mean GDI_ERROR. reset() goes back to
// the real count.
void setRealizeResult(long result);

// Headless input. Each call queues what a real display would: key messages,
// pointer messages, size and move messages, a close request. Keys go where
// the keyboard is (the focus window, or an active window without focus); w
// names the window the display reports them on. Coordinates are client pixels
// of the window (they may be negative or beyond its size; a pointer outside
// the client area reaches the window only while captured).
void keyDown(HWND w, UINT virtualKey, bool repeat = false);
void keyUp(HWND w, UINT virtualKey);
// Posts WM_CHAR directly, without a key-down.
void typeChar(HWND w, unsigned code);
// Presses and releases a key (keyDown then keyUp); the character it yields
// under the headless US layout (Shift and Caps Lock applied) reaches the
// window when the loop calls TranslateMessage.
void tapKey(HWND w, UINT virtualKey);
// button: 0 left, 1 right, 2 middle.
void buttonDown(HWND w, int button, int x, int y);
void buttonUp(HWND w, int button, int x, int y);
void pointerMove(HWND w, int x, int y);
// The user resizes the client area: the binding follows, then WM_SIZE is sent.
void resize(HWND w, int width, int height);
// The user moves the window: its client origin goes to (x, y), WM_MOVE is sent.
void moveWindow(HWND w, int x, int y);
// The user presses the close button: WM_CLOSE is posted.
void close(HWND w);
// Another program takes the activation: WM_ACTIVATE with WA_INACTIVE is sent,
// and the focus goes.
void deactivate(HWND w);
// The user brings the window back to the front: it is activated as ShowWindow
// does (WM_QUERYNEWPALETTE, WM_ACTIVATE; the focus comes from its default
// processing).
void activate(HWND w);

// Called whenever the queue runs empty and a caller would wait (WaitMessage,
// GetMessageA). It may inject input. When it injects nothing (or none is
// set), the headless backend closes every window (WM_CLOSE) so that a loop
// ends instead of hanging, and ranOutOfInput() turns true.
void onWait(void (*script)(void* user), void* user);
bool ranOutOfInput();

// What the window shows: BGRA bytes, top row first, width * 4 per row.
// Empty when the window does not exist; bgra is empty when the window has no
// buffer of its size (it shows nothing).
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;
  std::uint32_t at(int x, int y) const;  // 0xAARRGGBB
};
Pixels windowPixels(HWND w);
// How many frames the window has shown (presents and single-buffered paints).
int framesShown(HWND w);

// Headless window facts.
bool isVisible(HWND w);
bool isWindow(HWND w);
HWND captureWindow();
std::string windowTitle(HWND w);
// Whether a paint is pending for the window (its update region is not empty).
bool paintPending(HWND w);
// The number of messages waiting in the queue: posted ones, and input whether
// or not a window will take it.
int queuedMessages();
bool quitPosted();

// Message boxes shown so far, in order.
struct MessageBoxRecord {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};
std::vector<MessageBoxRecord> messageBoxes();

// Call log: while on, every call of winsys.h is recorded in order as
// "Name(arg, arg, ...)": integers in decimal, handles as 0x%08lX (null as 0),
// texts in double quotes, other pointers as & (null as 0). For example
// "GetSystemMetrics(32)", "InvalidateRect(0x00010001, 0, 0)",
// "PeekMessageA(&, 0x00010001, 15, 15, 0)".
void startCallLog();
void stopCallLog();
std::vector<std::string> callLog();

// Palettes: the entries of a palette object, and the palette selected into a
// device context.
std::vector<PALETTEENTRY> paletteEntries(HPALETTE p);
HPALETTE selectedPalette(HDC dc);
bool paletteExists(HPALETTE p);
// LocalAlloc blocks not yet freed.
int liveLocalBlocks();

// The class a window was created with, as it was registered.
struct ClassRecord {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
};
// False for an unknown window.
bool windowClass(HWND w, ClassRecord* record);

// Called by ExitProcess with its code just before the process ends, so that
// a test can look at the state then (null: none). It may end the process
// itself with another status.
void onExitProcess(void (*hook)(UINT code));

}  // namespace wstest
