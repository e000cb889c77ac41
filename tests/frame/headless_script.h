// Drives a headless event loop: each time the queue runs empty, the next
// step runs (it may check what happened and inject the next input). A step
// that injects nothing ends the loop, since the headless backend then closes
// the window.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "platform/winsys/winsys_testing.h"

class HeadlessScript {
 public:
  explicit HeadlessScript(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
    wstest::onWait(&HeadlessScript::next, this);
  }
  ~HeadlessScript() { wstest::onWait(nullptr, nullptr); }
  HeadlessScript(const HeadlessScript&) = delete;
  HeadlessScript& operator=(const HeadlessScript&) = delete;

  std::size_t stepsRun() const { return next_; }

 private:
  static void next(void* self) {
    auto* s = static_cast<HeadlessScript*>(self);
    if (s->next_ < s->steps_.size()) s->steps_[s->next_++]();
  }
  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
};
