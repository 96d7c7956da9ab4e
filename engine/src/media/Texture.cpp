#include "engine/media/Texture.h"

#include <png.h>
#include <webp/decode.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/io/FileUtils.h"

namespace eng {

namespace {

// Pictures larger than this are refused: a hostile header must not make us allocate gigabytes.
constexpr int kMaxDimension = 8192;
// Reading this much of a WebP file is always enough for its canvas size.
constexpr size_t kWebpHeaderBytes = 64;

enum class Format { NONE, PNG, WEBP };

// Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would overflow
// a signed int. PNG stores its numbers this way round: 00 00 01 00 reads as 256.
uint32_t readBE32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t readLE32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

/// A picture's size in pixels.
struct PixelSize {
    int w = 0;
    int h = 0;
};

// Takes long long so that a full unsigned 32-bit size from a header arrives without turning
// negative.
bool sizeAcceptable(long long w, long long h) {
    return w > 0 && h > 0 && w <= kMaxDimension && h <= kMaxDimension;
}

// Walks the chunk chain without inflating anything: a file cut short (a failed download, a full
// disk) is refused at load time instead of turning into an empty picture later.
std::optional<PixelSize> probePng(std::ifstream& in, long long fileSize) {
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char head[33];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
    if (std::memcmp(head, kSig, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0 || readBE32(head + 8) != 13)
        return std::nullopt;
    long long width = readBE32(head + 16), height = readBE32(head + 20);
    if (!sizeAcceptable(width, height)) return std::nullopt;
    long long pos = 33;
    bool sawData = false;
    for (;;) {
        unsigned char chunk[8];
        if (pos + 12 > fileSize) return std::nullopt;
        in.seekg(pos);
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) return std::nullopt;
        long long len = readBE32(chunk);
        if (len > 0x7fffffffLL || pos + 12 + len > fileSize) return std::nullopt;
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0) sawData = true;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
        pos += 12 + len;
    }
    if (!sawData) return std::nullopt;
    return PixelSize{int(width), int(height)};
}

std::optional<PixelSize> probeWebp(std::ifstream& in, long long fileSize) {
    unsigned char head[kWebpHeaderBytes];
    in.read(reinterpret_cast<char*>(head), sizeof head);
    size_t got = size_t(in.gcount());
    if (got < 16 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WEBP", 4) != 0)
        return std::nullopt;
    if (8LL + readLE32(head + 4) > fileSize) return std::nullopt;  // truncated
    int width = 0, height = 0;
    if (!WebPGetInfo(head, got, &width, &height)) return std::nullopt;
    if (!sizeAcceptable(width, height)) return std::nullopt;
    return PixelSize{width, height};
}

/// The size of the picture at `fullPath`, when it is a whole PNG or WebP file of an acceptable size.
std::optional<PixelSize> probe(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    long long size = in.tellg();
    if (size < 16) return std::nullopt;
    in.seekg(0);
    unsigned char magic[4];
    if (!in.read(reinterpret_cast<char*>(magic), 4)) return std::nullopt;
    in.seekg(0);
    if (magic[0] == 0x89 && magic[1] == 'P') return probePng(in, size);
    if (std::memcmp(magic, "RIFF", 4) == 0) return probeWebp(in, size);
    return std::nullopt;
}

/// The bytes of the file at `path`; none when it cannot be read or is empty.
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> out(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
    if (out.empty()) return std::nullopt;
    return out;
}

/// The RGBA pixels of a PNG file of the size `size`; none when it is not one.
std::optional<std::vector<uint8_t>> decodePng(const std::vector<uint8_t>& file, PixelSize size) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return std::nullopt;
    if (int(image.width) != size.w || int(image.height) != size.h) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;  // 8-bit straight alpha
    std::vector<uint8_t> rgba(size_t(size.w) * size_t(size.h) * 4, 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return rgba;
}

/// The RGBA pixels of a WebP file of the size `size`; none when it is not one.
std::optional<std::vector<uint8_t>> decodeWebp(const std::vector<uint8_t>& file, PixelSize size) {
    int dw = 0, dh = 0;
    if (!WebPGetInfo(file.data(), file.size(), &dw, &dh) || dw != size.w || dh != size.h) return std::nullopt;
    std::vector<uint8_t> rgba(size_t(size.w) * size_t(size.h) * 4, 0);
    if (!WebPDecodeRGBAInto(file.data(), file.size(), rgba.data(), rgba.size(), size.w * 4))
        return std::nullopt;
    return rgba;
}

}  // namespace

Texture* Texture::createFromRGBA(int width, int height, std::vector<uint8_t> rgba, std::string name) {
    // The size check comes first, so the product stays at or below 8192 * 8192 * 4. A 2 by 3
    // picture needs exactly 24 bytes.
    if (!sizeAcceptable(width, height) || rgba.size() != size_t(width) * size_t(height) * 4) return nullptr;
    auto* t = new Texture();
    t->path_ = std::move(name);
    t->width_ = width;
    t->height_ = height;
    t->rgba_ = std::move(rgba);
    t->decoded_ = true;
    t->autorelease();
    return t;
}

Texture::~Texture() {
    if (deviceHandle_ && deviceDeleter_) deviceDeleter_(deviceHandle_);
}

const std::vector<uint8_t>& Texture::getRGBA() {
    if (!decoded_) {
        decoded_ = true;  // a failed decode is not retried every frame
        if (const auto file = readWholeFile(fullPath_)) {
            const PixelSize size{width_, height_};
            auto rgba =
                file->size() > 4 && (*file)[0] == 0x89 ? decodePng(*file, size) : decodeWebp(*file, size);
            if (rgba) rgba_ = std::move(*rgba);
        }
    }
    return rgba_;
}

void Texture::setDeviceHandle(void* handle, void (*deleter)(void*)) {
    // Setting the same handle again must not free it, as it stays in use.
    if (deviceHandle_ && deviceDeleter_ && deviceHandle_ != handle) deviceDeleter_(deviceHandle_);
    deviceHandle_ = handle;
    deviceDeleter_ = deleter;
}

TextureCache* TextureCache::getInstance() {
    return &engine().textures.get();
}

Texture* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    // Keyed by the file found, so two names of one file share a texture and a changed search
    // path never hands out a picture from the old place.
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return nullptr;
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second.get();
    const auto size = probe(full);
    if (!size) return nullptr;
    auto texture = RefPtr<Texture>::adopt(new Texture());
    texture->path_ = path;
    texture->fullPath_ = full;
    texture->width_ = size->w;
    texture->height_ = size->h;
    Texture* raw = texture.get();
    textures_.emplace(full, std::move(texture));
    return raw;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 means only the cache holds the texture. A pointer from addImage that nobody
        // retained dangles after this.
        if (it->second->getReferenceCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

}  // namespace eng
