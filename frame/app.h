// The application frame: the one header a program is written against.
// Visual flags and placement, opening the window (falling back from a
// single-buffered to a double-buffered visual), key and button bindings with
// their dispatchers, the handler setters, the default resize handler, palette
// forwards and the event loop. Everything runs on the event-loop thread.
#pragma once

#include "toolkit/tk.h"

// Handler of a key binding; called without arguments.
typedef void (*AppKeyHandler)();

struct AppPointerEvent;
// Handler of a button binding. The event belongs to the dispatcher and is
// valid only during the call.
typedef void (*AppPointerHandler)(AppPointerEvent* event);

struct AppKeyBinding {
  int key;  // matched by exact equality; modifiers play no part
  AppKeyHandler handler;
};

struct AppButtonBinding {
  int button;  // 1, 2 or 4; 0 matches each clear bit; anything else never
  AppPointerHandler handler;
};

// Event kinds; also the selector of appBindButton.
inline constexpr int appEventButtonDown = 16;
inline constexpr int appEventButtonUp = 32;
inline constexpr int appEventPointerMove = 64;

struct AppPointerEvent {
  int kind;    // appEventButtonDown, appEventButtonUp or appEventPointerMove
  int x;       // client pixels, as the toolkit passed them
  int y;
  int spare;   // never written; the record starts zeroed, so it reads 0
  int button;  // the button bit whose test matched the binding
};

inline constexpr int appKeyCapacity = 200;
inline constexpr int appButtonCapacity = 20;

// The binding tables: entries 0 to count-1 are in use, in binding order.
extern AppKeyBinding appKeyBindings[appKeyCapacity];
extern int appKeyCount;
extern AppButtonBinding appButtonDownBindings[appButtonCapacity];
extern int appButtonDownCount;
extern AppButtonBinding appButtonUpBindings[appButtonCapacity];
extern int appButtonUpCount;
extern AppButtonBinding appPointerMoveBindings[appButtonCapacity];
extern int appPointerMoveCount;

// Appends (key, handler) to the key table. Dropped when the table is full.
void appBindKey(int key, AppKeyHandler handler);
// Appends (button, handler) to the table of the event kind (16, 32 or 64);
// any other kind, or a full table, changes nothing.
void appBindButton(int button, int kind, AppPointerHandler handler);
// Removes the first pointer-move binding with this handler, keeping the order
// of the rest. button and kind are not read: only the pointer-move table is
// searched. A handler may call it during a dispatch (see the dispatchers).
void appUnbindButton(int button, int kind, AppPointerHandler handler);

// The dispatchers the frame stores in the toolkit's slots. Each calls every
// matching binding in table order and returns 1 if it called any, else 0.
// Bindings added or removed by a handler are seen by the same dispatch. A
// button dispatch stops once an unbinding has left the table no longer than
// the entry it is testing, so a pointer-move binding that removes itself is
// not called again, for its later bits, from a place no longer in use.
int appDispatchKey(int key, int modifiers);
int appDispatchButtonDown(int x, int y, int bits);
int appDispatchButtonUp(int x, int y, int bits);
int appDispatchPointerMove(int x, int y, int bits);

// Visual flags (tkVisualIndexed, tkVisualDouble), kept here and handed to the
// toolkit. Set before appOpenWindow.
void appSetVisualFlags(int flags);
int appGetVisualFlags();
// Outer top-left corner (x = CW_USEDEFAULT: the platform chooses) and client
// size for the next opening.
void appPlaceWindow(int x, int y, int width, int height);

// Opens the window with the title. When the first attempt fails and the flags
// lack tkVisualDouble, tries once more double-buffered; if that works it says
// so on standard error, adds tkVisualDouble to the flags and draws and reads
// in the front buffer. On success it fills the toolkit's resize, spare,
// button and key slots with the frame's handlers, binds Escape to appExitNow,
// sets the clear values and loads the identity, and returns 1. Returns 0,
// having installed nothing, when no window could be opened.
int appOpenWindow(const char* title);

// Stores the handler in the resize slot and in the spare slot. Set it after
// appOpenWindow, which installs appDefaultResize.
void appSetResizeHandler(TkResizeHandler handler);
void appSetSpareHandler(TkSpareHandler handler);
void appSetIdleHandler(TkIdleHandler handler);
// Nonzero: appRunEventLoop installs an empty idle handler, so the window is
// painted again whenever the queue runs empty. Read when the loop starts.
void appSetContinuousRedraw(int on);
// Stores the paint handler and runs the toolkit's loop until the window is
// closed; returns 0.
int appRunEventLoop(TkPaintHandler paint);

// Shows the back buffer of a double-buffered window.
void appPresentFrame();
// The cursor relative to the client area's top-left corner.
void appGetPointerPosition(int* x, int* y);
// Always 320 by 200, whatever the window's size.
void appGetFixedSize(int* width, int* height);
// Destroys the window and the current GL context and empties the four
// binding tables.
void appShutWindow();
// Destroys the window and ends the process at once with exit status 0.
// Also a key handler: appOpenWindow binds it to Escape.
[[noreturn]] void appExitNow();

// Spare values: stored and returned, read by nothing else (3 and 0 at start).
void appSetSpareWord(int value);
int appGetSpareWord();
void appSetSpareNumber(int value);
int appGetSpareNumber();

// The frame's resize handler: viewport over the whole client area, an
// orthographic projection of one unit per pixel with the origin at the lower
// left, and the identity as the current modelview matrix.
void appDefaultResize(int width, int height);
void appEmptySpareHandler();
void appEmptyIdleHandler();

// The toolkit's palette operations for a colour-index window, forwarded
// unchanged; see toolkit/tk.h for what each does.
void appSetPaletteEntry(int index, float red, float green, float blue);
void appSetBlockRamp(int a, int b);
void appSetLinearGreys();
void appLoadPaletteColors(int count, const TkColorTriple* colors);
int appCountPaletteEntries();
