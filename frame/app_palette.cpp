// Palette forwards: each calls the toolkit operation of the same stem.
#include "frame/app.h"

void appSetPaletteEntry(int index, float red, float green, float blue) {
  tkSetPaletteEntry(index, red, green, blue);
}

void appSetBlockRamp(int a, int b) { tkSetBlockRamp(a, b); }

void appSetLinearGreys() { tkSetLinearGreys(); }

void appLoadPaletteColors(int count, const TkColorTriple* colors) {
  tkLoadPaletteColors(count, colors);
}

int appCountPaletteEntries() { return tkCountPaletteEntries(); }
