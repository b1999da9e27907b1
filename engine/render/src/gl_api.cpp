/*
 * Fills the Api table of OpenGL entry points, running LoadOne on each name in the function list.
 */
#include "gl_api.h"

#include <cstring>

namespace engine::gl {
namespace {

template <class Fn>
bool LoadOne(void* (*loader)(const char*), const char* name, Fn& out) {
  void* p = loader(name);
  if (!p) return false;
  static_assert(sizeof(Fn) == sizeof(void*));
  std::memcpy(&out, &p, sizeof out);  // object pointer to function pointer, as the loader hands them out
  return true;
}

}  // namespace

bool Api::Load(void* (*loader)(const char* name), std::string* error) {
#define BURRAK_GL_LOAD(type, name)                                \
  if (!LoadOne(loader, "gl" #name, name)) {                       \
    if (error) *error = "OpenGL function gl" #name " is missing"; \
    return false;                                                 \
  }
  // Returns at the first null pointer: earlier members are already set by then, later ones stay as
  // they were, so a failed table is incomplete.
  BURRAK_GL_FUNCTIONS(BURRAK_GL_LOAD)
#undef BURRAK_GL_LOAD
  return true;
}

}  // namespace engine::gl
