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

// When something cannot be made:
// - glGenLists gives 0 (no list name): the shape is drawn without a list,
//   since GL would refuse to open list 0. The entry with list 0 is added all
//   the same and is never found, so each later call with those values
//   records again.
// - An allocation fails (parameter copy, cache entry): the shape is drawn
//   and not cached.
// - A sphere, cylinder or cone makes its GLU quadric before it opens its
//   list: when no quadric can be made it draws nothing and caches nothing.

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
// over count values, or 0 when there is none. A type outside 0..24 has no
// bucket: it is refused (0), never used as an index.
unsigned int shapeCacheFind(int type, const double* params, int count);
// 1 when the arrays are equal as IEEE doubles over count values (+0 equals
// -0, a NaN equals nothing), else 0; count <= 0 gives 1 without reading.
int shapeParamsEqual(const double* stored, const double* query, int count);
// Adds an entry with a new list name at the head of bucket type and returns
// the name. Takes ownership of params (a malloc'ed array). When the entry
// cannot be allocated, or type is outside 0..24 (refused, as above), frees
// params, adds nothing and returns 0.
unsigned int shapeCacheAdd(int type, double* params, int count);

// Generators. They draw in the current GL context and use no cache.

// Corner indices and outward normals of the six box faces, in drawing order.
extern const int shapeBoxFaceVertices[6][4];
extern const double shapeBoxFaceNormals[6][3];
// The box between the two values of each axis (either order) as six faces
// of the GL primitive mode, the normal issued before every vertex.
void shapeDrawAlignedBox(double x0, double x1, double y0, double y1, double z0,
                         double z1, int primitive);

// A torus of tube radius a and ring radius b: rings x sides cells, each its
// own primitive; nothing for sides or rings <= 0. Corners pass through the
// software matrix stack.
void shapeDrawTorus(double a, double b, int sides, int rings, int primitive);

// Polyhedron tables; every face lists its vertices clockwise from outside.
extern const double shapeIcosaVertices[12][3];
extern const int shapeIcosaFaces[20][3];
extern const double shapeOctaVertices[6][3];
extern const int shapeOctaFaces[8][3];
extern const double shapeTetraVertices[4][3];
extern const int shapeTetraFaces[4][3];
// Centres of the polyhedron entry points, all the origin: icosahedron wire,
// solid, octahedron wire, solid, tetrahedron wire, solid, dodecahedron wire,
// solid.
extern const double shapeCentres[8][3];

// Level 1, flat normals, every face of the solid in table order.
void shapeDrawIcosahedron(const double* centre, double radius, int primitive);
void shapeDrawOctahedron(const double* centre, double radius, int primitive);
void shapeDrawTetrahedron(const double* centre, double radius, int primitive);
// Face face of solid kind (0 icosahedron, 1 octahedron, 2 tetrahedron),
// split into level * level triangles. An unknown kind or a face outside the
// kind's table draws nothing.
void shapeDrawPolyFace(int face, int kind, int level, const double* centre,
                       double radius, int primitive, int smooth);
// Splits the triangle p, q, r into level * level triangles pushed out onto
// the unit sphere; nothing for level <= 0.
void shapeSubdivideTriangle(int level, const double* p, const double* q,
                            const double* r, const double* centre,
                            double radius, int primitive, int smooth);
// One triangle at centre + radius * d for the unit directions d0, d1, d2:
// one flat normal, or (smooth nonzero) each corner its own direction.
void shapeEmitTriangle(const double* d0, const double* d1, const double* d2,
                       const double* centre, double radius, int primitive,
                       int smooth);

// The dodecahedron's 20 vertices (read only), zero until the first
// dodecahedron is drawn, and whether they have been built.
extern const double (&shapeDodecaVertices)[20][3];
extern const int& shapeDodecaReady;
// Fills the vertex table from the square root of 5.
void shapeBuildDodecaVertices();
// Twelve pentagons at centre + scale * vertex, through the matrix stack.
void shapeDrawDodecahedron(const double* centre, double scale, int primitive);
// One face of the vertex table as one primitive with one flat normal;
// an index outside 0..19 draws nothing.
void shapeEmitPentagon(int i0, int i1, int i2, int i3, int i4, int primitive);

// Error reporting. A handler takes the message and returns a value that
// reporterror hands back to its caller.
typedef int (*ShapeErrorHandler)(const char* message);
// Installs handler; null restores the default report.
void seterrorhandler(ShapeErrorHandler handler);
// Calls the installed handler with message and returns its result; with no
// handler writes message and a newline to standard error and exits with
// status 1.
int reporterror(const char* message);

// 3-vectors are three doubles; a 3x3 matrix is nine doubles row by row.
// Outputs may alias inputs unless noted.
void vecsub(const double* a, const double* b, double* out);    // a - b
void vecadd(const double* a, const double* b, double* out);    // a + b
void vecscale(double s, const double* v, double* out);         // s * v
double vecdot(const double* a, const double* b);
double veclength(const double* v);
double vecdistance(const double* a, const double* b);
void veccopy(const double* from, double* to);                  // source first
void veccross(const double* a, const double* b, double* out);  // a x b
// Scales v to unit length in place; a zero vector is reported as
// "normalize: zero length vector" and, if the report returns, becomes
// (1, 0, 0).
void normalize(double* v);
// Prints "(x y z); len: l" and a newline on standard output.
void vecprint(const double* v);
// Prints the rows of m on standard output, each element as "%7.4f  ".
void mat3print(const double* m);
void mat3identity(double* m);
void mat3copy(double* to, const double* from);                 // destination first
// v as a row vector times m.
void vecmat3mult(const double* v, const double* m, double* out);
// 1 when the components are equal as doubles, else 0.
int vecequal(const double* a, const double* b);
// normalize((b - a) x (b - c)): the normal on the side from which a, b, c
// run clockwise.
void trianglenormal(const double* a, const double* b, const double* c,
                    double* out);

// The software matrix stack: ten entries of a column-major 4x4 matrix
// (elements 0..15) and its 3x3 normal matrix row by row (16..24), read only.
extern const double (&m_stack)[10][25];
// The current entry's number, 0..9.
extern const int& m_depth;
// 1 until the first translation or scale of the process; while 1, the
// transforms copy their inputs unchanged.
extern const int& m_isidentity;
// out = the point through the current entry's 4x4 matrix.
void m_transformpoint(const double* pointIn, double* pointOut);
// The point as m_transformpoint; the normal through the normal matrix, then
// normalised.
void m_transformpointnormal(const double* pointIn, double* pointOut,
                            const double* normalIn, double* normalOut);
// Copies the current entry into the next and makes that current; with all
// ten in use reports "m_pushmatrix: stack overflow\n" and changes nothing.
void m_pushmatrix();
// Makes the previous entry current; at depth 0 reports
// "m_popmatrix: stack underflow\n" and changes nothing.
void m_popmatrix();
// Current matrix = current * translation (applies before what is there).
void m_translatematrix(double x, double y, double z);
// Current matrix = current * scale; normal matrix = scale(1/x, 1/y, 1/z) *
// normal matrix. Factors must be nonzero.
void m_scalematrix(double x, double y, double z);
