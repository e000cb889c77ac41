// The window-system calls the toolkit is written against, with their Win32
// names, argument orders, constants and results. Only the subset the toolkit
// uses exists. One thread, one queue.
//
// Handles are small tokens handed out by the stand-in, not addresses, so a
// handle printed with "0x%08lX" shows eight hexadecimal digits.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef unsigned int UINT;
typedef std::uint16_t ATOM;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
typedef char16_t WCHAR;
typedef const char* LPCSTR;
typedef const WCHAR* LPCWSTR;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

struct WsWindowHandle;
struct WsDcHandle;
struct WsInstanceHandle;
struct WsIconHandle;
struct WsCursorHandle;
struct WsBrushHandle;
struct WsMenuHandle;
struct WsPaletteHandle;
typedef WsWindowHandle* HWND;
typedef WsDcHandle* HDC;
typedef WsInstanceHandle* HINSTANCE;
typedef WsIconHandle* HICON;
typedef WsCursorHandle* HCURSOR;
typedef WsBrushHandle* HBRUSH;
typedef WsMenuHandle* HMENU;
typedef WsPaletteHandle* HPALETTE;
typedef void* HGDIOBJ;  // any GDI object: a brush or a palette
typedef void* HLOCAL;

struct POINT {
  LONG x;
  LONG y;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

// lPrivate carries the character a key-down yields (0 for none), filled by the
// stand-in when it queues the key; TranslateMessage reads it.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
  DWORD lPrivate;
};

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];  // palNumEntries entries follow the header
};

// Word and coordinate helpers. The GET_ forms give the signed 16-bit halves.
#define LOWORD(l) ((WORD)(((std::uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((std::uintptr_t)(l)) >> 16) & 0xffff))
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)(((WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#define MAKEINTRESOURCEA(i) ((LPCSTR)(std::uintptr_t)(WORD)(i))

// Window styles and placement.
#define CW_USEDEFAULT ((int)0x80000000)
#define WS_OVERLAPPED 0x00000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXFRAME 32
#define SM_CYFRAME 33

// Stock objects and resources.
#define BLACK_BRUSH 4
#define DEFAULT_PALETTE 15
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDC_ARROW MAKEINTRESOURCEA(32512)

// Message boxes.
#define MB_OK 0x00000000L
#define IDOK 1

// Messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTECHANGED 0x0311
#define WM_USER 0x0400

// WM_SYSCOMMAND requests.
#define SC_CLOSE 0xF060

// WM_ACTIVATE states and WM_SIZE kinds.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1

// PeekMessageA options.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Button and modifier flags of pointer messages.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Virtual keys. Letters and digits are their upper-case ASCII codes.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_OEM_1 0xBA       // ;:
#define VK_OEM_PLUS 0xBB    // =+
#define VK_OEM_COMMA 0xBC   // ,<
#define VK_OEM_MINUS 0xBD   // -_
#define VK_OEM_PERIOD 0xBE  // .>
#define VK_OEM_2 0xBF       // /?
#define VK_OEM_3 0xC0       // `~
#define VK_OEM_4 0xDB       // [{
#define VK_OEM_5 0xDC       // \|
#define VK_OEM_6 0xDD       // ]}
#define VK_OEM_7 0xDE       // '"

// Local memory and palettes.
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define GDI_ERROR 0xFFFFFFFFu

// Classes: the 8-bit and UTF-16 paths share one name space; registering a
// name that is registered already returns 0.
ATOM RegisterClassA(const WNDCLASSA* wc);
ATOM RegisterClassW(const WNDCLASSW* wc);

// Creates a window; WM_CREATE, WM_SIZE and WM_MOVE reach its window procedure
// before this returns. x = CW_USEDEFAULT (or y) lets the stand-in choose that
// coordinate. Null on failure (unknown class, no display).
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);

// Shows the window and activates it: WM_QUERYNEWPALETTE, then WM_ACTIVATE with
// WA_ACTIVE, whose default processing gives it the focus (a window procedure
// that swallows WM_ACTIVATE leaves the window active without focus). The
// window becomes invalid with erase. Returns whether it was visible.
BOOL ShowWindow(HWND window, int command);

// Grows a client rectangle into the outer rectangle, by the same frame that
// GetSystemMetrics reports: left - SM_CXFRAME, right + SM_CXFRAME,
// top - (SM_CYCAPTION - SM_CYBORDER + SM_CYFRAME), bottom + SM_CYFRAME.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
int GetSystemMetrics(int index);

BOOL GetWindowRect(HWND window, RECT* rect);  // outer rectangle, screen coordinates
BOOL GetClientRect(HWND window, RECT* rect);  // (0, 0, width, height)
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// WM_DESTROY reaches the window procedure before this returns.
BOOL DestroyWindow(HWND window);
void PostQuitMessage(int exitCode);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The queue hands out, in this order: posted messages (also the characters of
// TranslateMessage); WM_QUIT once PostQuitMessage was called and no posted
// message is left (whatever the range; never with a window filter); input;
// WM_PAINT for a window whose update region is not empty (never queued; it
// stays until BeginPaint validates). Pointer input goes where it belongs when
// it is taken: to the capture window (client coordinates, negative left of or
// above it), else to the window under the pointer, else nowhere. Keys go, as
// they are typed, to the focus window, else as WM_SYSKEYDOWN/UP to the active
// window, else nowhere. Keys with Alt held, Alt itself and F10 are system keys.
// window null means any window of the thread; min = max = 0 means any message.
BOOL PeekMessageA(MSG* msg, HWND window, UINT min, UINT max, UINT remove);
// Waits for a message; returns 0 for WM_QUIT.
BOOL GetMessageA(MSG* msg, HWND window, UINT min, UINT max);
// Posts WM_CHAR for a WM_KEYDOWN (WM_SYSCHAR for a WM_SYSKEYDOWN) that yields
// a character; Control with a letter yields 0x01 to 0x1A.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
// Returns when a message is waiting (at once if one is already there).
BOOL WaitMessage();
// WM_ACTIVATE (active, not minimised) gives the window the focus; WM_CLOSE
// destroys it; WM_SYSKEYDOWN of F4 with Alt held sends WM_SYSCOMMAND SC_CLOSE,
// which sends WM_CLOSE; WM_ERASEBKGND paints the class brush and returns 1;
// WM_PAINT validates; everything else returns 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// window null: every window of the process, erased first.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Sends WM_ERASEBKGND when an invalidation asked for erasing, and validates.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
// Shows what was drawn.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

HWND SetCapture(HWND window);  // returns the previous capture window
BOOL ReleaseCapture();
// State as of the last key message taken from the queue: 0x8000 while the key
// is down, bit 1 toggled by each press.
short GetKeyState(int virtualKey);
BOOL GetCursorPos(POINT* point);
HWND GetFocus();

// Shows a box with one OK button and returns when it is dismissed; the text
// also goes to standard error. While it is open the owner takes no pointer
// input, keys go to the box, and the other messages of the thread are
// dispatched, so a window procedure may run meanwhile (headless: those
// waiting; the box is dismissed once none is left. x11: the program's windows
// go on getting their events until the box is dismissed). A quit ends the box
// and stays set.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

HINSTANCE GetModuleHandleA(LPCSTR moduleName);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// BLACK_BRUSH gives a brush, DEFAULT_PALETTE the stock palette; null otherwise.
HGDIOBJ GetStockObject(int object);
BOOL DeleteObject(HGDIOBJ object);

// Palettes. GetPaletteEntries with count 0 and no buffer answers the entry
// count. SetPaletteEntries sets nothing for entries outside the palette and
// returns the number set. SelectPalette returns the palette it replaced, or
// null for a null palette or device context. RealizePalette returns the
// number of entries newly mapped into the system palette: all of a palette
// the first time, then those changed since it was last realised; 0 for the
// stock palette, whose colours are always there; GDI_ERROR without a
// device context.
HPALETTE CreatePalette(const LOGPALETTE* logPalette);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);

HLOCAL LocalAlloc(UINT flags, std::size_t bytes);
HLOCAL LocalFree(HLOCAL block);  // null on success

// Ends the process at once: no exit handlers, no flushing of stdio buffers.
[[noreturn]] void ExitProcess(UINT exitCode);
