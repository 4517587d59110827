// Writes RGB images as PNG files (stb's image writer).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::sdl {

// `rgb`: width x height x 3 bytes, top row first. False with a reason.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
              std::string& error);

}  // namespace engine::sdl
