/*
 * Draws a fixed two-box arm with plain GL calls on whichever context is current. sceneInit sets
 * state that lasts across frames. sceneResize leaves the modelview matrix moved five units back,
 * and scenePaint builds on that matrix, so both must run before the first paint.
 */
#include "bench/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// Corners 0 to 3 lie at -x and 4 to 7 at +x; row 4 {5, 6, 2, 1} is thus the +z face, matching row
// 4 of faceNormals.
const int faceCorners[6][4] = {
    {0, 1, 2, 3}, {3, 2, 6, 7}, {7, 6, 5, 4}, {4, 5, 1, 0}, {5, 6, 2, 1}, {7, 4, 0, 3},
};
const double faceNormals[6][3] = {
    {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1},
};

// 0 until the first box is drawn; the name belongs to the context current then.
GLuint boxList = 0;

void drawBox(double width, double height, double depth) {
  const double x0 = -width * 0.5, x1 = width * 0.5;
  const double y0 = -height * 0.5, y1 = height * 0.5;
  const double z0 = -depth * 0.5, z1 = depth * 0.5;
  const double corners[8][3] = {
      {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0},
      {x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0},
  };
  for (int f = 0; f < 6; ++f) {
    glBegin(GL_QUADS);
    for (int c = 0; c < 4; ++c) {
      glNormal3dv(faceNormals[f]);
      glVertex3dv(corners[faceCorners[f][c]]);
    }
    glEnd();
  }
}

// Recorded while drawn the first time, replayed afterwards, as the shape
// library does.
void boxSolid() {
  if (boxList != 0) {
    glCallList(boxList);
    return;
  }
  boxList = glGenLists(1);
  glNewList(boxList, GL_COMPILE_AND_EXECUTE);
  drawBox(2.0, 0.4, 1.0);
  glEndList();
}

}  // namespace

void sceneInit() {
  const GLfloat ambient[] = {0.1f, 0.0f, 0.1f, 0.1f};
  const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 0.2f};
  const GLfloat specular[] = {0.0f, 1.0f, 1.0f, 1.0f};
  const GLfloat position[] = {1.0f, 1.0f, 1.0f, 5.0f};
  glClearColor(0, 0, 0, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
  // GL transforms the position by the modelview matrix at this call, hence the identity loaded
  // above.
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glDepthFunc(GL_LESS);
  glEnable(GL_DEPTH_TEST);
}

void sceneResize(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(65.0, static_cast<double>(width) / static_cast<double>(height), 1.0, 20.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, 0, -5);
}

void scenePaint() {
  const int base = 0, shoulder = 0, elbow = 0;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor3f(1.0f, 0.5f, 1.0f);
  glPushMatrix();
  // Puts the pivot at the first box's left end, x = -1. At zero angles that box spans x -1 to 1
  // and the second, centred at 2, spans 1 to 3.
  glTranslatef(-1, 0, 0);
  glRotatef(static_cast<float>(base), 0, 1, 0);
  glRotatef(static_cast<float>(shoulder), 0, 0, 1);
  glTranslatef(1, 0, 0);
  boxSolid();
  glTranslatef(1, 0, 0);
  glRotatef(static_cast<float>(elbow), 0, 0, 1);
  glTranslatef(1, 0, 0);
  boxSolid();
  glPopMatrix();
  glFlush();
}
