// The toolkit's state, shared by its own sources only. Nothing outside
// toolkit/ includes this: other layers go through tk.h.
#pragma once

#include "toolkit/tk.h"

struct TkWindowState {
  int originX;          // screen position of the client area's top-left corner
  int originY;
  int width;            // client size
  int height;
  int visualFlags;      // read by the next opening
  int spareWord;
  int spareNumber;
  int systemPlacement;  // nonzero: the platform chooses the position
  HWND window;
  HDC deviceContext;    // held from the opening until the window is destroyed
  HPALETTE palette;
  unsigned char spareFlag;
  TkSpareHandler spareHandler;
  TkResizeHandler resizeHandler;
  TkPaintHandler paintHandler;
  TkKeyHandler keyHandler;
  TkPointerHandler buttonDownHandler;
  TkPointerHandler buttonUpHandler;
  TkPointerHandler pointerMoveHandler;
  TkIdleHandler idleHandler;
  const char* classNameAnsi;
  const WCHAR* classNameWide;
};

extern TkWindowState tkState;

// The palette steps of the destroy arm: selects the stock palette back into
// the device context and deletes the toolkit's palette, if there is one.
void tkReleasePalette();
