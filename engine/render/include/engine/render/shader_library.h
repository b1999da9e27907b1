#pragma once
// Every shader the renderer compiles, as text, in both dialects it must run under: desktop
// GLSL 3.30 (OpenGL 3.3 core) and GLSL ES 3.00 (phones). The bodies are written once in the subset
// both accept; only the opening lines differ.
//
// DumpShaders writes them as <dir>/glsl330/<name>.vert|.frag and <dir>/es300/<name>.vert|.frag,
// so a validator (glslangValidator) can check each file on its own.

#include <filesystem>
#include <span>
#include <string>

namespace engine {

enum class ShaderDialect { Glsl330, GlslEs300 };
enum class ShaderStage { Vertex, Fragment };

struct ShaderSource {
  const char* Name;
  const char* Vertex;  // body, without the version line
  const char* Fragment;
  const char* Defines = "";  // lines after the version line: the variant of a shared body
};

std::span<const ShaderSource> AllShaders();
const ShaderSource* FindShader(std::string_view name);
// The full text of one stage, as it is handed to the driver.
std::string ShaderText(const ShaderSource& shader, ShaderStage stage, ShaderDialect dialect);
// False (with error set) when the folder cannot be made or a file cannot be written.
bool DumpShaders(const std::filesystem::path& dir, std::string* error);

}  // namespace engine
