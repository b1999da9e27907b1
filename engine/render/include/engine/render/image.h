#pragma once
// Image: RGBA8 pixels, top row first. What a screenshot reads back and what the PNG writer takes.

#include <cstdint>
#include <filesystem>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct Image {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgba;

  bool Empty() const { return Width <= 0 || Height <= 0 || Rgba.empty(); }
  glm::u8vec4 At(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 4u;
    return {Rgba[i], Rgba[i + 1], Rgba[i + 2], Rgba[i + 3]};
  }
};

// Writes the image as a PNG through a temporary file renamed over the target. False (and a log
// line) when the image is empty or the file cannot be written.
bool WritePng(const std::filesystem::path& path, const Image& image);

}  // namespace engine
