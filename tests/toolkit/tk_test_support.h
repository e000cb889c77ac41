// Helpers shared by the toolkit's integration tests, on the headless backend.
// The stand-in is reset before every test; a test that needs the toolkit's
// own state as a fresh process has it (class registration, placement, visual
// flags, spare values) starts with ARM_IN_FRESH_PROCESS().
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/winsys/winsys_testing.h"
#include "tests/support/fresh_process.h"
#include "toolkit/tk.h"

namespace tktest {

// The handle as the call log and the toolkit's messages print it.
inline std::string hex(const void* handle) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%08lX",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(handle)));
  return text;
}

inline bool startsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

inline int countCalls(const std::vector<std::string>& log, const std::string& prefix) {
  int n = 0;
  for (const std::string& entry : log) n += startsWith(entry, prefix) ? 1 : 0;
  return n;
}

inline int findCall(const std::vector<std::string>& log, const std::string& prefix,
                    int from = 0) {
  for (int i = from; i < static_cast<int>(log.size()); ++i) {
    if (startsWith(log[i], prefix)) return i;
  }
  return -1;
}

// The arguments of a logged call, split at the commas between them (texts in
// the tests hold no commas).
inline std::vector<std::string> callArgs(const std::string& entry) {
  std::vector<std::string> args;
  std::size_t open = entry.find('(');
  std::size_t close = entry.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return args;
  std::string inner = entry.substr(open + 1, close - open - 1);
  std::size_t start = 0;
  while (start <= inner.size()) {
    std::size_t comma = inner.find(", ", start);
    if (comma == std::string::npos) {
      args.push_back(inner.substr(start));
      break;
    }
    args.push_back(inner.substr(start, comma - start));
    start = comma + 2;
  }
  return args;
}

// The calls made between startLog and takeLog (the stand-in's log keeps what
// was recorded before).
inline std::size_t& logStart() {
  static std::size_t start = 0;
  return start;
}

inline void startLog() {
  logStart() = wstest::callLog().size();
  wstest::startCallLog();
}

inline std::vector<std::string> takeLog() {
  wstest::stopCallLog();
  std::vector<std::string> log = wstest::callLog();
  std::size_t from = logStart() < log.size() ? logStart() : log.size();
  return std::vector<std::string>(log.begin() + from, log.end());
}

// Takes and dispatches every waiting message, as the loop would, without
// ending when the queue runs dry.
inline void pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Opens an RGB window with the given flags at a fixed place; settles the paint
// that showing it leaves pending, so tests start with a valid window.
inline HWND openRgbWindow(int flags = tkVisualDouble, int width = 400, int height = 400) {
  tkSetVisualFlags(flags);
  tkPlaceWindow(100, 100, width, height);
  if (tkOpenWindow("toolkit test") != 1) return nullptr;
  HWND w = tkGetWindow();
  tkHandleMessage(w, WM_PAINT, 0, 0);
  return w;
}

class HeadlessTest : public ::testing::Test {
 protected:
  // A reset stand-in is enough for a test that sets the placement and visual
  // flags it uses: the class is registered again, the queue is empty.
  void SetUp() override {
    wstest::useHeadless();
    wstest::reset();
  }
  // Whatever a test left open goes, with its context, so that leak checks
  // see only real leaks.
  void TearDown() override { tkShutWindow(); }
};

}  // namespace tktest
