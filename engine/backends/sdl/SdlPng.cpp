#include <png.h>

#include <cstring>

#include "engine/sdl/SdlBackend.h"

namespace eng::sdl {

Result<void> writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4)
        return Failure{"no frame to write"};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // The fast setting compresses less and takes a fraction of the time; the pixels are the same.
    image.flags = PNG_IMAGE_FLAG_FAST;
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), width * 4, nullptr) != 0;
    Result<void> written;
    if (!ok) written = Failure{image.message[0] ? image.message : "the file cannot be written"};
    png_image_free(&image);
    return written;
}

}  // namespace eng::sdl
