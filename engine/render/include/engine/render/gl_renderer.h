#pragma once
// The OpenGL renderer (OpenGL 3.3 core; its shaders also compile as GLSL ES 3.00). The platform
// makes the context current and passes its function loader (SDL_GL_GetProcAddress); the renderer
// draws into the context's default framebuffer, whose size is the screen size.

#include <memory>
#include <string>

#include "engine/render/renderer.h"

namespace engine {

using GlProcLoader = void* (*)(const char* name);

// Null (with error set) when the context is older than 3.3 or a shader does not build.
std::unique_ptr<Renderer> CreateGlRenderer(GlProcLoader loader, std::string* error);

}  // namespace engine
