// The arm's scene in GL and GLU alone: its set-up, its projection and one
// picture of it, on whatever context is current. The arm draws it through the
// frame; the benchmark's GLX peer and floor draw the very same, so that they
// measure what the arm draws.
#pragma once

// Light 0 fixed in eye space, lighting and the depth test. Called once, with
// the context current and the identity loaded.
void demoSceneInit();
// Viewport and a 65 degree perspective looking down -z at the arm.
void demoSceneResize(int width, int height);
// Clears and draws the arm at these joint angles in degrees, then glFlush;
// the present is the caller's.
void demoSceneDraw(int baseAngle, int shoulderAngle, int elbowAngle);
