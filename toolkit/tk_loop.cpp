// The event loop, the window procedure that turns messages into handler
// calls, repaint requests and the reset on destroy.
#include "toolkit/tk_state.h"

namespace {

// The seven keys that arrive as key-down messages; 0 for every other key.
int keyCodeForVirtualKey(WPARAM virtualKey) {
  switch (virtualKey) {
    case VK_RETURN: return tkKeyReturn;
    case VK_ESCAPE: return tkKeyEscape;
    case VK_SPACE: return tkKeySpace;
    case VK_LEFT: return tkKeyArrowLeft;
    case VK_UP: return tkKeyArrowUp;
    case VK_RIGHT: return tkKeyArrowRight;
    case VK_DOWN: return tkKeyArrowDown;
    default: return 0;
  }
}

// Digits and letters arrive as character messages; 0 for every other code.
int keyCodeForCharacter(WPARAM code) {
  if (code >= '0' && code <= '9') return static_cast<int>(code);
  if (code >= 'a' && code <= 'z') return static_cast<int>(code);
  if (code >= 'A' && code <= 'Z') return static_cast<int>(code);
  return 0;
}

bool keyIsDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

LRESULT deliverKey(HWND window, int key) {
  if (tkState.keyHandler == nullptr) return 0;
  // Control is read first. Only the down bit counts: a toggled bit alone
  // does not make a modifier held.
  int modifiers = 0;
  if (keyIsDown(VK_CONTROL)) modifiers |= tkModControl;
  if (keyIsDown(VK_SHIFT)) modifiers |= tkModShift;
  if (tkState.keyHandler(key, modifiers)) tkAskRepaint(window);
  return 0;
}

void deliverPointer(HWND window, TkPointerHandler handler, LPARAM lParam, int buttons) {
  if (handler == nullptr) return;
  // Signed halves: a captured pointer left of or above the client area is
  // negative.
  if (handler(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), buttons)) tkAskRepaint(window);
}

int heldButtons(WPARAM flags) {
  int buttons = 0;
  if (flags & MK_LBUTTON) buttons |= tkButtonLeft;
  if (flags & MK_RBUTTON) buttons |= tkButtonRight;
  if (flags & MK_MBUTTON) buttons |= tkButtonMiddle;
  return buttons;
}

LRESULT pressButton(HWND window, LPARAM lParam, int button) {
  SetCapture(window);
  deliverPointer(window, tkState.buttonDownHandler, lParam, button);
  return 0;
}

LRESULT releaseButton(HWND window, LPARAM lParam, int button) {
  // Given up at every release, even with another button still held.
  ReleaseCapture();
  deliverPointer(window, tkState.buttonUpHandler, lParam, button);
  return 0;
}

void applyPaletteAndRepaint(HWND window) {
  if (tkApplyPalette(tkState.deviceContext, tkState.palette) > 0) tkAskRepaint(window);
}

}  // namespace

int tkRunEventLoop() {
  MSG msg;
  RECT client = {0, 0, 0, 0};
  if (tkState.resizeHandler) {
    GetClientRect(tkState.window, &client);
    tkState.resizeHandler(client.right, client.bottom);
  }
  for (;;) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) == 1) {
      if (GetMessageA(&msg, nullptr, 0, 0) == 0) return 0;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else if (tkState.idleHandler) {
      tkState.idleHandler();
      tkAskRepaint(tkState.window);
    } else {
      // Nothing to do until the next message: wait instead of polling.
      WaitMessage();
    }
  }
}

LRESULT tkHandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      tkResetWindowState();
      PostQuitMessage(1);
      return 0;

    case WM_MOVE:
      // The client origin is signed: a window may lie left of or above the screen.
      tkState.originX = GET_X_LPARAM(lParam);
      tkState.originY = GET_Y_LPARAM(lParam);
      return 0;

    case WM_SIZE:
      // Stored before the handler runs, which may read it back.
      tkState.width = LOWORD(lParam);
      tkState.height = HIWORD(lParam);
      if (tkState.resizeHandler) {
        tkState.resizeHandler(tkState.width, tkState.height);
        tkAskRepaint(window);
      }
      return 0;

    case WM_ACTIVATE:
      // The palette goes back in when the window is deactivated; on activation
      // WM_QUERYNEWPALETTE applies it.
      if (LOWORD(wParam) == WA_INACTIVE && tkState.palette) applyPaletteAndRepaint(window);
      return DefWindowProcA(window, message, wParam, lParam);

    case WM_PAINT: {
      // Begin and end run without a handler too, so the pending paint settles.
      PAINTSTRUCT paint;
      BeginPaint(tkState.window, &paint);
      if (tkState.paintHandler) tkState.paintHandler();
      EndPaint(tkState.window, &paint);
      return 0;
    }

    case WM_CLOSE:
      DestroyWindow(tkState.window);
      return 0;

    case WM_KEYDOWN: {
      int key = keyCodeForVirtualKey(wParam);
      return key ? deliverKey(window, key) : 0;
    }

    case WM_CHAR: {
      int key = keyCodeForCharacter(wParam);
      return key ? deliverKey(window, key) : 0;
    }

    case WM_MOUSEMOVE:
      deliverPointer(window, tkState.pointerMoveHandler, lParam, heldButtons(wParam));
      return 0;

    case WM_LBUTTONDOWN: return pressButton(window, lParam, tkButtonLeft);
    case WM_RBUTTONDOWN: return pressButton(window, lParam, tkButtonRight);
    case WM_MBUTTONDOWN: return pressButton(window, lParam, tkButtonMiddle);
    case WM_LBUTTONUP: return releaseButton(window, lParam, tkButtonLeft);
    case WM_RBUTTONUP: return releaseButton(window, lParam, tkButtonRight);
    case WM_MBUTTONUP: return releaseButton(window, lParam, tkButtonMiddle);

    case WM_QUERYNEWPALETTE:
      if (tkState.palette == nullptr) return 0;
      applyPaletteAndRepaint(window);
      return 1;

    case WM_PALETTECHANGED:
      // Another window changed the system palette: take ours back, quietly.
      if (reinterpret_cast<HWND>(wParam) != window) {
        tkApplyPalette(tkState.deviceContext, tkState.palette);
      }
      return 0;

    case WM_USER:
      // The queued refresh after a burst of palette changes.
      applyPaletteAndRepaint(window);
      return 0;

    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void tkAskRepaint(HWND window) {
  MSG msg;
  if (!PeekMessageA(&msg, window, WM_PAINT, WM_PAINT, PM_NOREMOVE)) {
    InvalidateRect(window, nullptr, FALSE);
  }
}

void tkResetWindowState() {
  tkReleasePalette();
  if (tkState.deviceContext) ReleaseDC(tkState.window, tkState.deviceContext);
  tkState.window = nullptr;
  tkState.deviceContext = nullptr;
  tkState.palette = nullptr;
  tkState.spareHandler = nullptr;
  tkState.resizeHandler = nullptr;
  tkState.idleHandler = nullptr;
  tkState.paintHandler = nullptr;
  tkState.keyHandler = nullptr;
  tkState.buttonDownHandler = nullptr;
  tkState.buttonUpHandler = nullptr;
  tkState.pointerMoveHandler = nullptr;
}
