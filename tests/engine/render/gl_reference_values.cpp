// The system's GL headers' values of the constants and entry-point types the renderer declares
// itself (gl_declarations.h); kept in its own file so the two sets never meet in one place.
#include <GL/glcorearb.h>

#include <map>
#include <string>
#include <typeinfo>

#include "gl_constant_names.h"
#include "gl_functions.h"

std::map<std::string, unsigned long long> ReferenceGlConstants() {
  std::map<std::string, unsigned long long> values;
#define BURRAK_GL_VALUE(name) values[#name] = static_cast<unsigned long long>(name);
  BURRAK_GL_CONSTANT_NAMES(BURRAK_GL_VALUE)
#undef BURRAK_GL_VALUE
  return values;
}

std::map<std::string, std::string> ReferenceGlFunctionTypes() {
  std::map<std::string, std::string> types;
#define BURRAK_GL_TYPE(pfn, entry) types[#entry] = typeid(pfn).name();
  BURRAK_GL_FUNCTIONS(BURRAK_GL_TYPE)
#undef BURRAK_GL_TYPE
  return types;
}
