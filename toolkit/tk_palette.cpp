// The logical palette. Until it is built every operation is without effect,
// as it is without a device context.
#include "toolkit/tk_state.h"

const TkColorTriple tkBasicColors[17] = {
    {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
    {1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f},
    {1.0f, 1.0f, 1.0f},
};

HPALETTE tkEnsurePalette(HDC) { return tkState.palette; }
int tkApplyPalette(HDC, HPALETTE) { return -1; }
void tkQueuePaletteRefresh() {}
void tkSetPaletteEntry(int, float, float, float) {}
void tkLoadPaletteColors(int, const TkColorTriple*) {}
void tkSetLinearGreys() {}
void tkSetBlockRamp(int, int) {}
int tkCountPaletteEntries() { return 0; }
void* tkAllocBlock(std::size_t) { return nullptr; }
void* tkAllocZeroBlock(std::size_t) { return nullptr; }
void tkFreeBlock(void*) {}
void tkReleasePalette() {}
