// Running one test in a process of its own, for tests that need the state of
// a process that has just started: the toolkit's window state and class
// registration, the shape cache and the stand-in all live for the whole
// process and are never reset.
#pragma once

namespace armtest {

// Runs the current test again, alone, in a new process of this program (as
// GoogleTest's threadsafe death tests do) and records its result here.
// Returns true in the calling process, which must then return from the test;
// false in the new process, which goes on with the test's body. A process
// that runs only this test, once, is such a new process already: false there
// at once.
bool runInFreshProcess();

}  // namespace armtest

// First statement of a test body that must start from a fresh process.
#define ARM_IN_FRESH_PROCESS()                      \
  do {                                              \
    if (::armtest::runInFreshProcess()) return;     \
  } while (0)
