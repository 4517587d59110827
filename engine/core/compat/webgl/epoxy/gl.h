// The few libepoxy calls the renderer makes, for the browser build: WebGL 2 is always GL ES 3.0.
#pragma once

#include <GLES3/gl3.h>

inline int epoxy_gl_version() {
  return 30;
}
inline bool epoxy_is_desktop_gl() {
  return false;
}
