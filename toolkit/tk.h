// The window toolkit: one top-level window per process (class "tkLibWClass"),
// its device context, optional logical palette, the GL context bound to it,
// and the event loop that turns window messages into handler calls.
// Everything runs on one thread.
#pragma once

#include "platform/winsys/winsys.h"

// Handlers, stored one per slot. A null slot is skipped.
typedef void (*TkResizeHandler)(int width, int height);
typedef void (*TkPaintHandler)();
typedef void (*TkIdleHandler)();
// Nonzero result asks for a repaint.
typedef int (*TkKeyHandler)(int key, int modifiers);
typedef int (*TkPointerHandler)(int x, int y, int buttons);
// Stored and cleared, never called.
typedef void (*TkSpareHandler)();

// Visual flag bits.
inline constexpr int tkVisualIndexed = 1;  // colour index; clear: RGB
inline constexpr int tkVisualDouble = 2;   // double-buffered; clear: single

// Key codes as handlers receive them; digits and letters arrive as their
// character codes ('A' and 'a' are different keys). No other key arrives.
inline constexpr int tkKeyReturn = 13;
inline constexpr int tkKeyEscape = 27;
inline constexpr int tkKeySpace = 32;
inline constexpr int tkKeyArrowLeft = 37;
inline constexpr int tkKeyArrowUp = 38;
inline constexpr int tkKeyArrowRight = 39;
inline constexpr int tkKeyArrowDown = 40;

// Modifier bits passed with a key.
inline constexpr int tkModShift = 1;
inline constexpr int tkModControl = 2;

// Button bits: a press or release carries one, a move the set held.
inline constexpr int tkButtonLeft = 1;
inline constexpr int tkButtonRight = 2;
inline constexpr int tkButtonMiddle = 4;

// One colour for palette loads, components nominally 0..1.
struct TkColorTriple {
  float red;
  float green;
  float blue;
};

// Entries 0-16 of a colour-index window's palette: ten blacks, then red,
// green, yellow, blue, magenta, cyan, white.
extern const TkColorTriple tkBasicColors[17];

// Setters: each stores one handler (null empties the slot); effective at the
// next message that uses the slot. Callable before or after the opening.
void tkSetSpareHandler(TkSpareHandler handler);
void tkSetResizeHandler(TkResizeHandler handler);
void tkSetPaintHandler(TkPaintHandler handler);
void tkSetKeyHandler(TkKeyHandler handler);
void tkSetButtonDownHandler(TkPointerHandler handler);
void tkSetButtonUpHandler(TkPointerHandler handler);
void tkSetPointerMoveHandler(TkPointerHandler handler);
void tkSetIdleHandler(TkIdleHandler handler);
// All bits are stored; the next opening reads tkVisualIndexed and tkVisualDouble.
void tkSetVisualFlags(int flags);

// Spare values: stored and returned, read by nothing else.
void tkSetSpareFlag(int value);     // low 8 bits kept
void tkSetSpareWord(int value);
int tkSetSpareNumber(int value);    // returns 1
int tkGetSpareWord();
int tkGetSpareNumber();
int tkGetVisualFlags();
HWND tkGetWindow();
HDC tkGetDeviceContext();

// Where the next opening puts the window: (x, y) is the outer top-left corner
// on the screen, or x = CW_USEDEFAULT to let the platform choose; width and
// height are the client size.
void tkPlaceWindow(int x, int y, int width, int height);

// Registers the class, creates and shows the window, creates its GL context
// and makes it current. Returns 1 on success; 0 after at most one message box
// titled "Error" when registration, creation or the device context fails, and
// 0 without one when no context can be made. A second opening in a process
// fails at registration. wide nonzero: title is UTF-16 text.
int tkOpenWindowEx(const void* title, int wide);
int tkOpenWindow(const char* title);

// Shows the back buffer of the current context (double-buffered windows).
void tkPresentFrame();
// The cursor relative to the client area's top-left corner; (0, 0) when the
// cursor cannot be read.
void tkGetPointerPosition(int* x, int* y);
// Destroys the window (nothing for null); the state is reset before it returns.
void tkDropWindow(HWND window);
// Destroys the window, then the current GL context.
void tkShutWindow();
// Destroys the window and ends the process at once with exit status 0.
[[noreturn]] void tkExitNow();
// A printf-style message in a box titled "Error", owned by the focus window;
// cut at 255 characters. Returns when the box is dismissed.
void tkShowError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runs until the quit message arrives, then returns 0. Calls the resize
// handler once with the client size first.
int tkRunEventLoop();
// The window procedure of "tkLibWClass".
LRESULT tkHandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Invalidates the window without erasing, unless a paint is pending already.
void tkAskRepaint(HWND window);
// Releases the palette and device context and empties the window, device
// context, palette and all eight slots. Run by the destroy message.
void tkResetWindowState();

// The logical palette: 256 entries, created on first use once a device
// context exists, applied through one queued refresh (WM_USER) per burst of
// changes, released when the window is destroyed. Without a device context
// every operation does nothing.
HPALETTE tkEnsurePalette(HDC dc);
// Selects, realises and hands the palette to the binding; returns what
// realising gave, or -1 when selecting fails.
int tkApplyPalette(HDC dc, HPALETTE palette);
void tkQueuePaletteRefresh();
// Components become levels by c * 255 + 0.5 truncated, low 8 bits; no
// clamping; non-finite gives 0.
void tkSetPaletteEntry(int index, float red, float green, float blue);
// Entries 0 to count-1 from the table.
void tkLoadPaletteColors(int count, const TkColorTriple* table);
// Entry i becomes grey i * 255 / (n - 1).
void tkSetLinearGreys();
// 2^b blocks of 2^a grey entries.
void tkSetBlockRamp(int a, int b);
// 256, or 0 without a palette; creates the palette when a device context exists.
int tkCountPaletteEntries();
void* tkAllocBlock(std::size_t bytes);
void* tkAllocZeroBlock(std::size_t bytes);
void tkFreeBlock(void* block);
