// A GL call recorder for tests: defines the GL and GLU entry points the shape
// library calls and logs each call with its arguments, in order. Link it in
// place of the real GL and GLU libraries.
#pragma once

#include <string>
#include <vector>

namespace glrec {

// One call: its entry point's name and its arguments in order. Integers,
// enums and floats are stored as doubles (exactly); a vector argument is
// stored as its three doubles; a quadric as its token (1, 2, 3, ...).
struct Call {
  std::string name;
  std::vector<double> args;
};

// Empties the log; list names start again at 1, quadric tokens at 1, and
// no failure is armed.
void reset();
const std::vector<Call>& calls();
// Names of the logged calls, in order.
std::vector<std::string> names();
// How many logged calls have this name.
int count(const std::string& name);

// While set, glGenLists returns 0 (as GL does when it cannot make a list).
void setGenListsFails(bool fails);
// While set, gluNewQuadric returns null.
void setNewQuadricFails(bool fails);

}  // namespace glrec
