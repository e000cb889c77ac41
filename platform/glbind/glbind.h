// The rendering binding: GL contexts for a stand-in window, over Mesa's
// off-screen renderer. Only the toolkit calls it.
#pragma once

#include "platform/winsys/winsys.h"

struct GlbContextRecord;
typedef GlbContextRecord* GlbContext;

// Makes a context for the window: RGBA with a 16-bit depth buffer, at the
// window's client size, following later size changes by itself. The binding
// takes a device context of the window for itself. paletteField is not read.
// rgb 0 (colour index) gives null: the renderer here has no colour-index
// visuals. Null also when the window is unknown or the renderer refuses.
GlbContext glbCreateContext(HWND window, HPALETTE* paletteField, int rgb, int doubleBuffer);

// Makes the context current; every GL call acts on it from then on. Returns 1,
// or 0 for a null context.
int glbMakeCurrent(GlbContext context);

// Double-buffered: finishes drawing and shows the frame in the window.
// Single-buffered: nothing (its drawing shows when the paint ends).
void glbPresent();

// Destroys the current context and what the binding made for it; afterwards
// no context is current. Nothing without a current context.
void glbDestroyCurrent();

// The palette was selected into the window's device context and realised.
// The renderer here draws RGB only, so this changes nothing.
void glbPaletteChanged(HPALETTE palette);
