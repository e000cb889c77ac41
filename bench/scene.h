// The arm scene as the demonstration draws it, for the benchmark programs that
// do not go through the frame: the same GL calls, in the same order, on
// whatever context is current. It is a copy on purpose: the GLX peer links
// the system's GL library, never OSMesa, so it cannot link the demonstration
// or the shape library, and the floor draws exactly what the peer draws.
#pragma once

// Light 0 and depth test; call once with a fresh context.
void sceneInit();
// Viewport, projection and the eye translation.
void sceneResize(int width, int height);
// One frame at the start angles, ending with glFlush (the present is the
// caller's).
void scenePaint();
