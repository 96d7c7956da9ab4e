/*
 * Loads PNG and WebP pictures in two stages and shares them by resolved path. Adding an image
 * reads only enough of the file to check its structure and learn its size, so layout can use width
 * and height before any pixel exists. The first request for pixels reads the whole file and
 * decodes it to RGBA, and it must find the same size as the first stage did. The cache holds one
 * reference to each texture it hands out, and a texture made from raw pixels skips both the cache
 * and decoding.
 */
#include "engine/media/Texture.h"

#include <png.h>
#include <webp/decode.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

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

// Takes long long so that a full unsigned 32-bit size from a header arrives without turning
// negative.
bool sizeAcceptable(long long w, long long h) {
    return w > 0 && h > 0 && w <= kMaxDimension && h <= kMaxDimension;
}

// Walks the chunk chain without inflating anything: a file cut short (a failed download, a full
// disk) is refused at load time instead of turning into an empty picture later.
bool probePng(std::ifstream& in, long long fileSize, int& w, int& h) {
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 8-byte signature plus the whole IHDR chunk: 4 bytes of length, 4 of type, 13 of data and
    // 4 of checksum make 33, which is also where the next chunk starts.
    unsigned char head[33];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    if (std::memcmp(head, kSig, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0 || readBE32(head + 8) != 13)
        return false;
    long long width = readBE32(head + 16), height = readBE32(head + 20);
    if (!sizeAcceptable(width, height)) return false;
    long long pos = 33;
    bool sawData = false;
    for (;;) {
        unsigned char chunk[8];
        // A chunk takes 12 bytes besides its data, so running out of room here means the file
        // ended before IEND.
        if (pos + 12 > fileSize) return false;
        in.seekg(pos);
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) return false;
        long long len = readBE32(chunk);
        if (len > 0x7fffffffLL || pos + 12 + len > fileSize) return false;
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0) sawData = true;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
        // A chunk at 33 with 10 bytes of data puts the next one at 55. The step is at least 12, so
        // the loop ends even on empty chunks.
        pos += 12 + len;
    }
    if (!sawData) return false;
    w = int(width);
    h = int(height);
    return true;
}

bool probeWebp(std::ifstream& in, long long fileSize, int& w, int& h) {
    unsigned char head[kWebpHeaderBytes];
    // A file shorter than the buffer makes this read fail, which is fine: the count of bytes
    // received decides.
    in.read(reinterpret_cast<char*>(head), sizeof head);
    size_t got = size_t(in.gcount());
    if (got < 16 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WEBP", 4) != 0) return false;
    // The RIFF length leaves out its own first 8 bytes, so a whole 108-byte file says 100. The
    // 64-bit sum keeps a huge length from wrapping round to a small one.
    if (8LL + readLE32(head + 4) > fileSize) return false;  // truncated
    int width = 0, height = 0;
    if (!WebPGetInfo(head, got, &width, &height)) return false;
    if (!sizeAcceptable(width, height)) return false;
    w = width;
    h = height;
    return true;
}

bool probe(const std::string& fullPath, int& w, int& h) {
    std::ifstream in(fullPath, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // The stream was opened at its end, so the position is the file size; a failed query gives -1
    // and is refused below.
    long long size = in.tellg();
    if (size < 16) return false;
    in.seekg(0);
    unsigned char magic[4];
    if (!in.read(reinterpret_cast<char*>(magic), 4)) return false;
    in.seekg(0);
    if (magic[0] == 0x89 && magic[1] == 'P') return probePng(in, size, w, h);
    if (std::memcmp(magic, "RIFF", 4) == 0) return probeWebp(in, size, w, h);
    return false;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !out.empty();
}

bool decodePng(const std::vector<uint8_t>& file, int w, int h, std::vector<uint8_t>& rgba) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
    // The file may have changed since it was probed. The buffer is sized from w and h while libpng
    // writes by its own header, so a mismatch would write past the end.
    if (int(image.width) != w || int(image.height) != h) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;  // 8-bit straight alpha
    rgba.assign(size_t(w) * size_t(h) * 4, 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        rgba.clear();
        return false;
    }
    return true;
}

bool decodeWebp(const std::vector<uint8_t>& file, int w, int h, std::vector<uint8_t>& rgba) {
    int dw = 0, dh = 0;
    if (!WebPGetInfo(file.data(), file.size(), &dw, &dh) || dw != w || dh != h) return false;
    rgba.assign(size_t(w) * size_t(h) * 4, 0);
    if (!WebPDecodeRGBAInto(file.data(), file.size(), rgba.data(), rgba.size(), w * 4)) {
        rgba.clear();
        return false;
    }
    return true;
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

// Empty when reading or decoding failed, though width and height still hold the probed size.
const std::vector<uint8_t>& Texture::getRGBA() {
    if (!decoded_) {
        decoded_ = true;  // a failed decode is not retried every frame
        std::vector<uint8_t> file;
        if (readWholeFile(fullPath_, file)) {
            bool ok = file.size() > 4 && file[0] == 0x89 ? decodePng(file, width_, height_, rgba_)
                                                         : decodeWebp(file, width_, height_, rgba_);
            if (!ok) rgba_.clear();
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
    int w = 0, h = 0;
    // A failed probe is not remembered, so a later call looks at the file again.
    if (!probe(full, w, h)) return nullptr;
    auto texture = RefPtr<Texture>::adopt(new Texture());
    texture->path_ = path;
    texture->fullPath_ = full;
    texture->width_ = w;
    texture->height_ = h;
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
