// Makes a chosen malloc of the code under test fail. The unit tests link
// with -Wl,--wrap=malloc,--wrap=free, so every malloc and free of the objects
// linked into them passes through here; shared libraries are not affected.
#pragma once

namespace allocfail {

// The nth malloc from now (1 = the next) returns null; 0 disarms.
void failNth(int n);
// Frees of non-null pointers since the last failNth.
int frees();

}  // namespace allocfail
