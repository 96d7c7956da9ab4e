#pragma once
// Text shaping and rasterising through FreeType. A font name ("Helvetica", "Arial", or an asset
// path of a .ttf/.otf) maps to a chain of real font files; each character is drawn with the first
// font of the chain that has it, so Korean, Japanese, Chinese, Thai and Hindi texts all render and
// measure correctly with any name.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace eng {

template <class T>
class EnginePart;

class Texture;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TextStyle {
    std::string fontName = "Helvetica";
    float fontSize = 12.f;
    /// Zero: the text's own size (lines broken only at "\n"). Non-zero width: words wrap to it.
    /// Non-zero height: the box height, the text aligned vertically inside it.
    Size dimensions;
    TextHAlignment hAlign = TextHAlignment::LEFT;
    TextVAlignment vAlign = TextVAlignment::TOP;
    /// Extra space between lines, added to the font's line height.
    float lineSpacing = 0.f;
    /// Extra space between characters.
    float letterSpacing = 0.f;
};

/// A laid-out text: its size and, on demand, its picture (white glyphs with alpha).
struct TextLayout {
    Size size;
    int lineCount = 0;
};

class FontLibrary {
public:
    static FontLibrary* getInstance();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    /// Font files (asset paths or absolute paths) tried in order for `fontName`; "*" is the chain
    /// for any name without one of its own. Set by the application or the asset set's defaults.
    void setFallbackChain(const std::string& fontName, std::vector<std::string> files);
    /// Measures `utf8` as it would be drawn. Invalid UTF-8 bytes count as U+FFFD.
    TextLayout measure(const std::string& utf8, const TextStyle& style);
    /// The text drawn into a new texture of the measured size (rounded up), or nullptr when no font
    /// file of the chain can be opened.
    Texture* render(const std::string& utf8, const TextStyle& style);
    /// False when no font of the chain for this name can be loaded (a label then fails to create).
    bool hasFont(const std::string& fontName);

    struct Impl;
    ~FontLibrary();

private:
    template <class>
    friend class EnginePart;
    FontLibrary();
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
