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
  int spare;   // never written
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
// searched.
void appUnbindButton(int button, int kind, AppPointerHandler handler);

// The dispatchers the frame stores in the toolkit's slots. Each calls every
// matching binding in table order and returns 1 if it called any, else 0.
// Bindings added or removed by a handler are seen by the same dispatch.
int appDispatchKey(int key, int modifiers);
int appDispatchButtonDown(int x, int y, int bits);
int appDispatchButtonUp(int x, int y, int bits);
int appDispatchPointerMove(int x, int y, int bits);
