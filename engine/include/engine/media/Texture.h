#pragma once
// Pictures. A texture knows its size as soon as it is loaded (from the file header); its RGBA
// pixels are decoded on first use, so headless runs never pay for decoding.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

template <class T>
class EnginePart;

class Texture : public Ref {
public:
    /// A texture from pixels in memory (text, generated pictures). `rgba` is width*height*4 bytes,
    /// straight (not premultiplied) alpha, top row first.
    [[nodiscard]] static Texture* createFromRGBA(int width, int height, std::vector<uint8_t> rgba,
                                                 std::string name = {});

    /// Asset path it was loaded from ("game/game_img_bg.png"), or the name given in memory.
    const std::string& getPath() const { return path_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    /// Decodes on first call; empty when decoding fails. Top row first, RGBA.
    const std::vector<uint8_t>& getRGBA();

    /// A render device's own handle for this texture (uploaded copy). The device owns what it
    /// points to and frees it through the deleter given.
    void* getDeviceHandle() const { return deviceHandle_; }
    void setDeviceHandle(void* handle, void (*deleter)(void*));

protected:
    Texture() = default;
    ~Texture() override;

private:
    friend class TextureCache;
    std::string path_;
    std::string fullPath_;
    int width_ = 0, height_ = 0;
    bool decoded_ = false;
    std::vector<uint8_t> rgba_;
    void* deviceHandle_ = nullptr;
    void (*deviceDeleter_)(void*) = nullptr;
};

/// Loads pictures by asset path (PNG and WebP) and keeps them for the run.
class TextureCache {
public:
    static TextureCache* getInstance();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    /// The cached texture of the file that `path` resolves to, loading it on first use; nullptr
    /// when the file is missing or is not a picture it can read. The cache holds one reference.
    Texture* addImage(const std::string& path);
    /// Drops every texture that nobody else holds.
    void removeUnusedTextures();
    void removeAllTextures();

private:
    template <class>
    friend class EnginePart;
    TextureCache() = default;
    std::unordered_map<std::string, RefPtr<Texture>> textures_;  // by full path
};

}  // namespace eng
