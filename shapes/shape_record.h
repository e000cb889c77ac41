// The record-or-replay step that every shape entry point goes through.
// Internal to the shape library.
#pragma once

#include <GL/glu.h>

// Draws one shape from its parameters. quadric is null unless the shape
// asked for one, and then never null.
typedef void (*ShapeGenerator)(const double* params, GLUquadric* quadric);

// Replays the list cached under type and params[0..count), or draws the
// shape with draw while recording it into a new cached list. A quadric
// shape (needsQuadric) gets a fresh quadric on the recording path.
void shapeRecordOrReplay(int type, const double* params, int count,
                         ShapeGenerator draw, bool needsQuadric);
