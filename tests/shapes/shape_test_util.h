// Helpers shared by the shape unit tests.
#pragma once

#include "tests/support/glrec.h"

#include <string>
#include <vector>

namespace shapetest {

// The glBegin .. glEnd groups of the log: the primitive mode, and the
// normals and vertices given inside, in order.
struct Primitive {
  int mode;
  std::vector<std::vector<double>> normals;
  std::vector<std::vector<double>> vertices;
  std::vector<std::string> order;  // "n" and "v" as issued
};

inline std::vector<Primitive> primitives() {
  std::vector<Primitive> out;
  for (const glrec::Call& c : glrec::calls()) {
    if (c.name == "glBegin") {
      out.push_back({int(c.args[0]), {}, {}, {}});
    } else if (!out.empty() && c.name == "glNormal3dv") {
      out.back().normals.push_back(c.args);
      out.back().order.push_back("n");
    } else if (!out.empty() && c.name == "glVertex3dv") {
      out.back().vertices.push_back(c.args);
      out.back().order.push_back("v");
    }
  }
  return out;
}

// Messages reported through the installed test handler.
inline std::vector<std::string>& reports() {
  static std::vector<std::string> r;
  return r;
}

inline int recordReport(const char* message) {
  reports().push_back(message);
  return 7;
}

}  // namespace shapetest
