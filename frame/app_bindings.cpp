// Key and button binding tables and their dispatchers.
#include "frame/app.h"

// Each table fills from 0 and its count is the next free slot; entries at or past the count are
// never dispatched.
AppKeyBinding appKeyBindings[appKeyCapacity];
int appKeyCount = 0;
AppButtonBinding appButtonDownBindings[appButtonCapacity];
int appButtonDownCount = 0;
AppButtonBinding appButtonUpBindings[appButtonCapacity];
int appButtonUpCount = 0;
AppButtonBinding appPointerMoveBindings[appButtonCapacity];
int appPointerMoveCount = 0;

// Duplicates are kept: a key bound twice runs both handlers, in binding order.
void appBindKey(int key, AppKeyHandler handler) {
  if (appKeyCount < 0 || appKeyCount >= appKeyCapacity) return;
  appKeyBindings[appKeyCount].key = key;
  appKeyBindings[appKeyCount].handler = handler;
  ++appKeyCount;
}

// Picks a table and its count by kind so that one append serves all three. button is stored
// unchecked; a value such as 3 simply never matches.
void appBindButton(int button, int kind, AppPointerHandler handler) {
  AppButtonBinding* table;
  int* count;
  if (kind == appEventButtonDown) {
    table = appButtonDownBindings;
    count = &appButtonDownCount;
  } else if (kind == appEventButtonUp) {
    table = appButtonUpBindings;
    count = &appButtonUpCount;
  } else if (kind == appEventPointerMove) {
    table = appPointerMoveBindings;
    count = &appPointerMoveCount;
  } else {
    return;
  }
  if (*count < 0 || *count >= appButtonCapacity) return;
  table[*count].button = button;
  table[*count].handler = handler;
  ++*count;
}

void appUnbindButton(int, int, AppPointerHandler handler) {
  for (int i = 0; i < appPointerMoveCount && i < appButtonCapacity; ++i) {
    if (appPointerMoveBindings[i].handler != handler) continue;
    // Closes the gap: removing entry 1 of 4 copies 2 to 1 and 3 to 2, then the count drops to 3.
    for (int j = i + 1; j < appPointerMoveCount && j < appButtonCapacity; ++j)
      appPointerMoveBindings[j - 1] = appPointerMoveBindings[j];
    --appPointerMoveCount;
    return;
  }
}

// The index is compared with the current count and the entry re-read before
// every test, so a handler may bind or unbind while the walk goes on.
int appDispatchKey(int key, int) {
  int called = 0;
  for (int i = 0; i < appKeyCount && i < appKeyCapacity; ++i) {
    if (appKeyBindings[i].key == key) {
      appKeyBindings[i].handler();
      called = 1;
    }
  }
  return called;
}

namespace {

// count is a pointer so that a handler's binding or unbinding shows in the running walk.
int dispatchButtons(const AppButtonBinding* table, const int* count, int kind,
                    int x, int y, int bits) {
  AppPointerEvent event = {};  // spare stays 0: never written during the walk
  int called = 0;
  for (int i = 0; i < *count && i < appButtonCapacity; ++i) {
    for (int b = 1; b <= 4; b <<= 1) {
      // Tested again for each bit because the handler called for the previous bit may have
      // shortened the table.
      if (i >= *count) break;
      // Masking leaves b or 0. With bits = 5, button 1 matches at b = 1, button 4 at b = 4, and
      // button 0 at b = 2, the one clear bit.
      if ((bits & b) != table[i].button) continue;
      // Refilled before each call, since the handlers share this one record and can write to it.
      event.kind = kind;
      event.x = x;
      event.y = y;
      event.button = b;
      table[i].handler(&event);
      called = 1;
    }
  }
  return called;
}

}  // namespace

int appDispatchButtonDown(int x, int y, int bits) {
  return dispatchButtons(appButtonDownBindings, &appButtonDownCount,
                         appEventButtonDown, x, y, bits);
}

int appDispatchButtonUp(int x, int y, int bits) {
  return dispatchButtons(appButtonUpBindings, &appButtonUpCount,
                         appEventButtonUp, x, y, bits);
}

int appDispatchPointerMove(int x, int y, int bits) {
  return dispatchButtons(appPointerMoveBindings, &appPointerMoveCount,
                         appEventPointerMove, x, y, bits);
}
