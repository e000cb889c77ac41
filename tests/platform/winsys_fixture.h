// A headless stand-in with one registered class whose window procedure
// records every message it receives.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/winsys/winsys.h"
#include "platform/winsys/winsys_surface.h"
#include "platform/winsys/winsys_testing.h"

struct Received {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Received>& received() {
  static std::vector<Received> r;
  return r;
}

inline LRESULT recordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  received().push_back({h, m, w, l});
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

inline std::vector<UINT> messagesReceived() {
  std::vector<UINT> out;
  for (const Received& r : received()) out.push_back(r.message);
  return out;
}

class WinsysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wstest::useHeadless();
    wstest::reset();
    received().clear();
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = recordingProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "testClass";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  void TearDown() override { wstest::reset(); }

  // Registers a class of its own procedure and style, without a background
  // brush; answers what RegisterClassA answers.
  ATOM registerClass(const char* name, WNDPROC proc, UINT style = 0) {
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    return RegisterClassA(&wc);
  }
  // A window of the class at outer (100, 100) with a client area of width
  // by height.
  HWND open(int width = 200, int height = 150, const char* className = "testClass") {
    RECT r{100, 100, 100 + width, 100 + height};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowExA(0, className, "title", WS_OVERLAPPEDWINDOW, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
  }
  HWND openShown(int width = 200, int height = 150, const char* className = "testClass") {
    HWND h = open(width, height, className);
    ShowWindow(h, SW_SHOWDEFAULT);
    return h;
  }
  // Settles the paint that showing the window leaves pending.
  void settle(HWND h) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    received().clear();
  }
};
