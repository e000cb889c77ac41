// The arm's scene started as the arm starts it, for the peers that draw it
// without the frame: what the frame's opening sets, then the arm's own set-up.
#pragma once

#include <GL/gl.h>

#include "demo/demo_scene.h"

namespace bench {

inline void startArmScene(int width, int height) {
  glClearColor(0, 0, 0, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  demoSceneInit();
  demoSceneResize(width, height);
}

}  // namespace bench
