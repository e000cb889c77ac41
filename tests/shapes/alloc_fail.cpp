/*
 * Wrapped malloc and free share a countdown and a free counter.
 */
#include "tests/shapes/alloc_fail.h"

#include <cstddef>

extern "C" void* __real_malloc(std::size_t size);
extern "C" void __real_free(void* p);

namespace {
int countdown = 0;
int freeCount = 0;
}  // namespace

extern "C" void* __wrap_malloc(std::size_t size) {
  // After failNth(2) the count goes 2, 1, 0: the second call fails, later ones pass.
  if (countdown > 0 && --countdown == 0) return nullptr;
  return __real_malloc(size);
}

extern "C" void __wrap_free(void* p) {
  if (p) ++freeCount;
  __real_free(p);
}

namespace allocfail {

void failNth(int n) {
  countdown = n;
  freeCount = 0;
}

int frees() { return freeCount; }

}  // namespace allocfail
