// The x11 backend: a real window on an X display.
#include <cstdio>

#include "platform/winsys/backend.h"

bool wsConnectX11(WsBackend*) {
  std::fprintf(stderr, "x11 backend not built yet\n");
  return false;
}
