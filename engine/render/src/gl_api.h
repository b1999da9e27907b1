#pragma once
// The OpenGL entry points the renderer uses, loaded at run time through the platform's loader
// (SDL_GL_GetProcAddress). Only engine/render includes this; everything here is core in both
// OpenGL 3.3 and OpenGL ES 3.0.

#include "gl_declarations.h"
#include "gl_functions.h"

#include <string>

namespace engine::gl {

struct Api {
#define BURRAK_GL_MEMBER(type, name) type name = nullptr;
  BURRAK_GL_FUNCTIONS(BURRAK_GL_MEMBER)
#undef BURRAK_GL_MEMBER

  // Loads every entry point; false (naming the first missing one) when any is absent.
  bool Load(void* (*loader)(const char* name), std::string* error);
};

}  // namespace engine::gl
