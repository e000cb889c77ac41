#include "shapes/shapes.h"
#include "shapes/shape_record.h"

#include <GL/gl.h>

#include <cstdlib>

namespace {

constexpr int bucketCount = 25;
ShapeCacheEntry* buckets[bucketCount];

bool validType(int type) { return type >= 0 && type < bucketCount; }

}  // namespace

const ShapeCacheEntry* const (&shapeCacheBuckets)[25] = buckets;

int shapeParamsEqual(const double* stored, const double* query, int count) {
  for (int i = 0; i < count; ++i) {
    if (!(stored[i] == query[i])) return 0;
  }
  return 1;
}

unsigned int shapeCacheFind(int type, const double* params, int count) {
  if (!validType(type)) return 0;
  for (const ShapeCacheEntry* e = buckets[type]; e; e = e->next) {
    if (shapeParamsEqual(e->params, params, count)) return e->list;
  }
  return 0;
}

unsigned int shapeCacheAdd(int type, double* params, int count) {
  if (!validType(type)) {
    std::free(params);
    return 0;
  }
  auto* entry = static_cast<ShapeCacheEntry*>(std::malloc(sizeof(ShapeCacheEntry)));
  if (!entry) {
    std::free(params);
    return 0;
  }
  entry->list = glGenLists(1);
  entry->paramCount = count;
  entry->params = params;
  entry->next = buckets[type];
  buckets[type] = entry;
  return entry->list;
}

void shapeRecordOrReplay(int type, const double* params, int count,
                         ShapeGenerator draw, bool needsQuadric) {
  auto* copy = static_cast<double*>(std::malloc(sizeof(double) * count));
  if (copy) {
    for (int i = 0; i < count; ++i) copy[i] = params[i];
  }
  unsigned int list = shapeCacheFind(type, copy ? copy : params, count);
  if (list != 0) {
    glCallList(list);
    std::free(copy);
    return;
  }
  // The quadric is made before the list is opened: without one the shape
  // cannot be drawn, and a list once opened could not be taken back.
  GLUquadric* quadric = nullptr;
  if (needsQuadric) {
    quadric = gluNewQuadric();
    if (!quadric) {
      std::free(copy);
      return;
    }
  }
  if (copy) list = shapeCacheAdd(type, copy, count);
  if (list == 0) {
    // No list to record into (no copy, no entry, or GL gave no name): draw
    // the shape directly rather than opening list 0, which GL rejects.
    draw(params, quadric);
    return;
  }
  glNewList(list, GL_COMPILE_AND_EXECUTE);
  draw(params, quadric);
  glEndList();
}
