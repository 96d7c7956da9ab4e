#pragma once
// Text laid out as a reader expects it: shaped by HarfBuzz (conjuncts, marks, kerning), broken
// into lines by ICU's line break rules (Thai between words, Japanese and Chinese by their own
// rules, no line starting with "?" or "!"), drawn through FreeType. A font name ("Helvetica",
// "Arial", or an asset path of a .ttf/.otf) maps to a chain of real font files; each character is
// drawn with the first font of the chain that has it, so Korean, Japanese, Chinese, Thai and Hindi
// texts all render and measure correctly with any name. Measuring and drawing share one layout,
// so a size measured headless is the size the SDL backend draws.
#include <cstddef>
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
/// What a text larger than its box does: CLIP draws what fits and cuts the rest; SHRINK lowers the
/// font size, and the line and letter spacing with it, until the text fits the box (no word cut
/// to fit the width, no line below the box).
enum class TextOverflow { CLIP, SHRINK };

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
    /// Extra space between characters (between clusters: a conjunct or a letter with its marks
    /// stays together). Ligatures are not formed while it is not zero.
    float letterSpacing = 0.f;
    TextOverflow overflow = TextOverflow::CLIP;
    /// A wrapped paragraph's lines broken at the narrowest width that needs no more of them, so
    /// that they come out even (no word alone on the last line); the box keeps its width.
    bool balanced = false;
    bool operator==(const TextStyle&) const = default;
};

/// A laid-out text: its size and, on demand, its picture (white glyphs with alpha).
struct TextLayout {
    Size size;
    int lineCount = 0;
    /// The size the text is drawn at: the style's, or a smaller one where SHRINK fitted it.
    float fontSize = 0.f;
    /// The lines themselves: the widest line's width and the height of all lines with their
    /// spacing. May exceed `size` when the text is cut.
    Size textSize;
    /// False when the text does not fit its box: a word was cut because it is wider than the box,
    /// or the lines run below it.
    bool fits = true;
};

/// One glyph of a laid-out line, in drawing order.
struct TextGlyph {
    /// Byte offset into the UTF-8 text of the cluster the glyph draws; the glyphs of one cluster
    /// (a conjunct, a letter with its marks) share it.
    std::size_t cluster = 0;
    /// The glyph's index in its font file.
    unsigned glyph = 0;
    /// The font file that draws it, as named in the chain.
    std::string fontFile;
    /// Pen position of the glyph's origin from the line's start, pixels (marks carry their
    /// offsets here, y up).
    float x = 0.f, y = 0.f;
    float advance = 0.f;
};

/// One line of a laid-out text: the part of the text it shows (byte offsets, the spaces where it
/// was broken left out) and its glyphs.
struct TextLine {
    std::size_t begin = 0, end = 0;
    float width = 0.f;
    std::vector<TextGlyph> glyphs;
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
    /// The lines `measure` lays out, with their glyphs: what tests and tools look into.
    std::vector<TextLine> lines(const std::string& utf8, const TextStyle& style);
    /// The text drawn into a new texture of the measured size (rounded up), or nullptr when no font
    /// file of the chain can be opened.
    Texture* render(const std::string& utf8, const TextStyle& style);
    /// False when no font of the chain for this name can be loaded (a label then fails to create).
    [[nodiscard]] bool hasFont(const std::string& fontName);

    struct Impl;
    ~FontLibrary();

private:
    template <class>
    friend class EnginePart;
    FontLibrary();
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
