#include "demo/demo_scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "shapes/shapes.h"

namespace {

// Single-precision on purpose: these are the values GL receives.
const GLfloat lightAmbient[4] = {0.1f, 0.0f, 0.1f, 0.1f};
const GLfloat lightDiffuse[4] = {1.0f, 1.0f, 1.0f, 0.2f};
const GLfloat lightSpecular[4] = {0.0f, 1.0f, 1.0f, 1.0f};
// w = 5: a positional light at (0.2, 0.2, 0.2) in eye space.
const GLfloat lightPosition[4] = {1.0f, 1.0f, 1.0f, 5.0f};

}  // namespace

void demoSceneInit() {
  // Given while the modelview matrix is the identity, so the light stays put
  // in eye space whatever the drawing does later.
  glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
  glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glDepthFunc(GL_LESS);
  glEnable(GL_DEPTH_TEST);
}

// A height of 0 (a minimised window) gives an infinite or NaN aspect ratio;
// it is passed on as it is, and the next real size mends the projection.
void demoSceneResize(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(65.0, static_cast<double>(width) / static_cast<double>(height), 1.0, 20.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, 0, -5);
}

void demoSceneDraw(int baseAngle, int shoulderAngle, int elbowAngle) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // With lighting on and no colour material this does not reach the picture.
  glColor3f(1.0f, 0.5f, 1.0f);
  glPushMatrix();
  glTranslatef(-1, 0, 0);
  glRotatef(static_cast<float>(baseAngle), 0, 1, 0);
  glRotatef(static_cast<float>(shoulderAngle), 0, 0, 1);
  glTranslatef(1, 0, 0);
  shapeBoxSolid(2.0, 0.4, 1.0);
  glTranslatef(1, 0, 0);
  glRotatef(static_cast<float>(elbowAngle), 0, 0, 1);
  glTranslatef(1, 0, 0);
  shapeBoxSolid(2.0, 0.4, 1.0);
  glPopMatrix();
  glFlush();
}
