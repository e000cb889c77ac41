/*
 * Stands in for GL and GLU: nothing is drawn, and each entry point appends its name and arguments
 * to one process-wide log that tests read back. List names and quadric tokens come from counters
 * kept beside the log, and two flags make the creating calls fail on demand. Nothing is locked, so
 * use it from one thread at a time, and call reset() between tests that share a process.
 */
#include "tests/support/glrec.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <initializer_list>

namespace {

std::vector<glrec::Call> callLog;
GLuint nextList = 1;
std::uintptr_t nextQuadric = 1;
bool genListsFails = false;
bool newQuadricFails = false;

void record(const char* name, std::initializer_list<double> args) {
  callLog.push_back({name, std::vector<double>(args)});
}

// A null quadric becomes 0, which no successful gluNewQuadric hands out, since tokens start at 1.
double token(const GLUquadric* q) {
  return static_cast<double>(reinterpret_cast<std::uintptr_t>(q));
}

}  // namespace

namespace glrec {

void reset() {
  callLog.clear();
  nextList = 1;
  nextQuadric = 1;
  genListsFails = false;
  newQuadricFails = false;
}

// This is the live log, not a snapshot: later GL calls extend it and reset() empties it.
const std::vector<Call>& calls() { return callLog; }

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const Call& c : callLog) out.push_back(c.name);
  return out;
}

int count(const std::string& name) {
  int n = 0;
  for (const Call& c : callLog) n += c.name == name;
  return n;
}

void setGenListsFails(bool fails) { genListsFails = fails; }
void setNewQuadricFails(bool fails) { newQuadricFails = fails; }

}  // namespace glrec

// The GL and GLU entry points, with the signatures of <GL/gl.h> and
// <GL/glu.h>, whose declarations give them C linkage.

void glBegin(GLenum mode) { record("glBegin", {double(mode)}); }
void glEnd() { record("glEnd", {}); }
void glNormal3dv(const GLdouble* v) { record("glNormal3dv", {v[0], v[1], v[2]}); }
void glVertex3dv(const GLdouble* v) { record("glVertex3dv", {v[0], v[1], v[2]}); }

// Reserves a block of consecutive names: after reset(), a range of 3 returns 1 and the next call
// returns 4. A failed call, or a range of zero or less, uses up no names but is still logged, with
// 0 as its result.
GLuint glGenLists(GLsizei range) {
  GLuint first = 0;
  if (!genListsFails && range > 0) {
    first = nextList;
    nextList += static_cast<GLuint>(range);
  }
  record("glGenLists", {double(range), double(first)});
  return first;
}
void glNewList(GLuint list, GLenum mode) { record("glNewList", {double(list), double(mode)}); }
void glEndList() { record("glEndList", {}); }
void glCallList(GLuint list) { record("glCallList", {double(list)}); }

void glPushMatrix() { record("glPushMatrix", {}); }
void glPopMatrix() { record("glPopMatrix", {}); }
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
  record("glRotatef", {angle, x, y, z});
}
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) { record("glTranslatef", {x, y, z}); }

GLUquadric* gluNewQuadric() {
  GLUquadric* q = nullptr;
  // The pointer is only a number in disguise and must never be dereferenced.
  if (!newQuadricFails) q = reinterpret_cast<GLUquadric*>(nextQuadric++);
  record("gluNewQuadric", {token(q)});
  return q;
}
void gluQuadricDrawStyle(GLUquadric* quad, GLenum draw) {
  record("gluQuadricDrawStyle", {token(quad), double(draw)});
}
void gluQuadricNormals(GLUquadric* quad, GLenum normal) {
  record("gluQuadricNormals", {token(quad), double(normal)});
}
void gluSphere(GLUquadric* quad, GLdouble radius, GLint slices, GLint stacks) {
  record("gluSphere", {token(quad), radius, double(slices), double(stacks)});
}
void gluCylinder(GLUquadric* quad, GLdouble base, GLdouble top, GLdouble height,
                 GLint slices, GLint stacks) {
  record("gluCylinder", {token(quad), base, top, height, double(slices), double(stacks)});
}
