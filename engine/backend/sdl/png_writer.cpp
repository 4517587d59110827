// PNG output through stb_image_write; the one place its implementation is compiled.
#include "engine/backend/sdl/png_writer.h"

#include <cerrno>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine::sdl {

// Checks that the buffer holds at least width x height x 3 bytes, passes it to stb as rows with no
// padding between them, and turns a failed write into a message that names the path.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
              std::string& error) {
  if (width <= 0 || height <= 0 ||
      rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    error = "no image to write";
    return false;
  }
  // Cleared first, so a value left by an earlier call is not reported as this failure's cause.
  errno = 0;
  if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
    error =
        "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
    return false;
  }
  return true;
}

}  // namespace engine::sdl
