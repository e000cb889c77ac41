// The shape library: twenty wire and solid shapes drawn in the current GL
// modelview, each recorded once into a display list keyed by its type code
// and exact parameter values and replayed on later calls; the generators
// under them, the software matrix stack and the vector kit they use.
// Needs a current GL context; everything runs on the thread that holds it.
// Every generated polygon runs counter-clockwise seen from outside, with its
// normal outward for a positive size.
#pragma once

// The twenty entry points. Solid type codes are the wire codes plus 10.
void shapeSphereWire(double radius);                       // code 0
void shapeSphereSolid(double radius);                      // code 10
void shapeCubeWire(double size);                           // code 1
void shapeCubeSolid(double size);                          // code 11
void shapeBoxWire(double width, double height, double depth);   // code 2
void shapeBoxSolid(double width, double height, double depth);  // code 12
// About the z axis, centred on the origin.
void shapeTorusWire(double tubeRadius, double ringRadius);      // code 3
void shapeTorusSolid(double tubeRadius, double ringRadius);     // code 13
// Axis on the y axis, from y = 1 down to y = 1 - height.
void shapeCylinderWire(double radius, double height);      // code 4
void shapeCylinderSolid(double radius, double height);     // code 14
void shapeIcosahedronWire(double radius);                  // code 5
void shapeIcosahedronSolid(double radius);                 // code 15
void shapeOctahedronWire(double radius);                   // code 6
void shapeOctahedronSolid(double radius);                  // code 16
void shapeTetrahedronWire(double radius);                  // code 7
void shapeTetrahedronSolid(double radius);                 // code 17
// Circumradius radius * sqrt(3) / 1.73.
void shapeDodecahedronWire(double radius);                 // code 8
void shapeDodecahedronSolid(double radius);                // code 18
// Base circle in the plane z = 0, apex at (0, 0, height).
void shapeConeWire(double radius, double height);          // code 9
void shapeConeSolid(double radius, double height);         // code 19

// When an allocation fails (parameter copy, cache entry) the shape is drawn
// without being cached; when no quadric can be made, a sphere, cylinder or
// cone draws nothing and is not cached.

// One recorded display list. Entries are never changed or freed.
struct ShapeCacheEntry {
  unsigned int list;      // from glGenLists(1); 0 when GL gave none
  ShapeCacheEntry* next;  // next older entry of the same type code
  int paramCount;
  double* params;         // owned by the entry
};

// Heads of the per-type-code lists, newest first (read only).
extern const ShapeCacheEntry* const (&shapeCacheBuckets)[25];

// The list of the newest entry of bucket type whose parameters equal params
// over count values, or 0 when there is none (also for a type outside 0..24).
unsigned int shapeCacheFind(int type, const double* params, int count);
// 1 when the arrays are equal as IEEE doubles over count values (+0 equals
// -0, a NaN equals nothing), else 0; count <= 0 gives 1 without reading.
int shapeParamsEqual(const double* stored, const double* query, int count);
// Adds an entry with a new list name at the head of bucket type and returns
// the name. Takes ownership of params (a malloc'ed array). When the entry
// cannot be allocated, or type is outside 0..24, frees params, adds nothing
// and returns 0.
unsigned int shapeCacheAdd(int type, double* params, int count);

// Generators. They draw in the current GL context and use no cache.

// Corner indices and outward normals of the six box faces, in drawing order.
extern const int shapeBoxFaceVertices[6][4];
extern const double shapeBoxFaceNormals[6][3];
// The box between the two values of each axis (either order) as six faces
// of the GL primitive mode, the normal issued before every vertex.
void shapeDrawAlignedBox(double x0, double x1, double y0, double y1, double z0,
                         double z1, int primitive);
