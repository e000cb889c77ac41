// A program may end with its window still open; the stand-in's state goes
// away at exit then, and must take the backend's records of the window with
// it, or the sanitizer build reports them as leaks.
#include <gtest/gtest.h>

#include "frame/app.h"
#include "platform/glbind/glbind.h"
#include "platform/winsys/winsys_testing.h"

namespace {

TEST(LeftOpen, WindowOpenAtExitLeaksNothing) {
  wstest::useHeadless();
  appSetVisualFlags(tkVisualDouble);
  appPlaceWindow(0, 0, 32, 32);
  ASSERT_EQ(appOpenWindow("left open"), 1);
  EXPECT_TRUE(wstest::isWindow(tkGetWindow()));
  // The GL context goes, the window stays until the process ends.
  glbDestroyCurrent();
}

}  // namespace
