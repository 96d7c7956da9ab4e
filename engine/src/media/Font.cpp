#include "engine/media/Font.h"

#include <ft2build.h>

#include "engine/core/Engine.h"
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "FontScript.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Utf8.h"
#include "engine/media/Texture.h"

namespace eng {

namespace {

// Sizes outside this range are clamped (pixels per em): a zero or absurd size from game data must
// neither divide by zero nor ask FreeType for gigantic bitmaps.
constexpr float kMinFontSize = 1.f;
constexpr float kMaxFontSize = 512.f;
// Glyph pictures kept before the cache starts over (a few languages' worth of text).
constexpr size_t kMaxCachedGlyphs = 4096;
// The largest text picture made; longer texts are cut.
constexpr int kMaxTextureSide = 8192;

constexpr const char* kRegular = "fonts/DejaVuSans.ttf";
constexpr const char* kBold = "fonts/DejaVuSans-Bold.ttf";
constexpr const char* kCjk = "fonts/DroidSansFallbackFull.ttf";  // Han and kana; almost no Hangul
constexpr const char* kHangul = "fonts/NanumGothic.ttf";
constexpr const char* kThai = "fonts/Garuda.ttf";
constexpr const char* kDevanagari = "fonts/Lohit-Devanagari.ttf";

// Where the system keeps the same files when the asset set lacks them.
const char* const kSystemFontDirs[] = {
    "/usr/share/fonts/truetype/dejavu/",
    "/usr/share/fonts/truetype/droid/",
    "/usr/share/fonts/truetype/nanum/",
    "/usr/share/fonts/truetype/tlwg/",
    "/usr/share/fonts/truetype/lohit-devanagari/",
    "/usr/share/fonts/truetype/",
};

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool endsWithNoCase(const std::string& s, const char* suffix) {
    size_t n = std::char_traits<char>::length(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

bool isFontFileName(const std::string& name) {
    return endsWithNoCase(name, ".ttf") || endsWithNoCase(name, ".otf") || endsWithNoCase(name, ".ttc");
}

// One code point a character; every byte of a malformed sequence shows as one U+FFFD.
std::vector<char32_t> decodeUtf8(const std::string& s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const Utf8::Decoded d = Utf8::decode(s, i);
        out.push_back(d.codePoint);
        i += d.valid ? d.length : 1;
    }
    return out;
}

bool isDevanagariConsonant(char32_t c) {
    return (c >= 0x0915 && c <= 0x0939) || (c >= 0x0958 && c <= 0x095F);
}

// Glyphs are placed one after another without a shaping engine, so the one Devanagari rule that
// makes words unreadable when ignored is applied here: the vowel sign I (U+093F) is written after
// its consonant cluster but drawn before it.
void reorderForDisplay(std::vector<char32_t>& text) {
    constexpr char32_t kVowelSignI = 0x093F, kVirama = 0x094D, kNukta = 0x093C;
    for (size_t k = 1; k < text.size(); ++k) {
        if (text[k] != kVowelSignI) continue;
        // Back over one cluster: consonant [nukta] (virama consonant [nukta])*.
        size_t j = k;
        if (j > 0 && text[j - 1] == kNukta) --j;
        if (j == 0 || !isDevanagariConsonant(text[j - 1])) continue;
        --j;
        while (j >= 2 && text[j - 1] == kVirama) {
            size_t c = j - 2;
            if (text[c] == kNukta && c > 0) --c;
            if (!isDevanagariConsonant(text[c])) break;
            j = c;
        }
        std::rotate(text.begin() + std::ptrdiff_t(j), text.begin() + std::ptrdiff_t(k),
                    text.begin() + std::ptrdiff_t(k) + 1);
    }
}

struct Face {
    FT_Face face = nullptr;
    long size26 = 0;  // the size last set, 26.6 pixels
};

struct GlyphKey {
    int face;
    unsigned glyph;
    long size26;
    bool operator<(const GlyphKey& o) const {
        return std::tie(face, glyph, size26) < std::tie(o.face, o.glyph, o.size26);
    }
};

struct Glyph {
    long advance26 = 0;
    bool loaded = false;    // advance known
    bool rendered = false;  // coverage made
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<uint8_t> coverage;  // rows x width, 0..255
};

// One character of a laid-out text.
struct Placed {
    char32_t cp = 0;
    int face = -1;
    unsigned glyph = 0;
    float advance = 0;  // pixels
};

struct Line {
    std::vector<Placed> glyphs;
    float width = 0;
};

struct Layout {
    std::vector<Line> lines;
    float ascent = 0, lineHeight = 0, textHeight = 0, textWidth = 0;
    Size size;
};

}  // namespace

struct FontLibrary::Impl {
    FT_Library library = nullptr;
    std::vector<Face> faces;                         // by index
    std::unordered_map<std::string, int> faceIndex;  // resolved path -> index, -1 when unloadable
    std::map<std::string, std::vector<std::string>> chains;
    std::map<GlyphKey, Glyph> glyphs;

    Impl() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
        chains["*"] = {kRegular, kCjk, kHangul, kThai, kDevanagari};
    }
    ~Impl() {
        for (Face& f : faces)
            if (f.face) FT_Done_Face(f.face);
        if (library) FT_Done_FreeType(library);
    }
    Impl(const Impl&) = delete;  // the FreeType handles have one owner
    Impl& operator=(const Impl&) = delete;

    static std::string resolve(const std::string& file) {
        std::string full = FileUtils::getInstance()->fullPathForFilename(file);
        if (!full.empty()) return full;
        const std::string base = baseName(file);
        if (base.empty() || base == "." || base == "..") return "";
        for (const char* dir : kSystemFontDirs) {
            std::string candidate = std::string(dir) + base;
            if (isRegularFile(candidate)) return candidate;
        }
        return "";
    }

    // The face of a font file, loading it on first use; -1 when it cannot be loaded.
    int open(const std::string& file) {
        if (!library) return -1;
        const std::string full = resolve(file);
        if (full.empty()) return -1;
        auto it = faceIndex.find(full);
        if (it != faceIndex.end()) return it->second;
        FT_Face face = nullptr;
        int index = -1;
        if (FT_New_Face(library, full.c_str(), 0, &face) == 0) {
            if (FT_IS_SCALABLE(face)) {
                FT_Select_Charmap(face, FT_ENCODING_UNICODE);
                index = int(faces.size());
                faces.push_back(Face{face, 0});
            } else {
                FT_Done_Face(face);
            }
        }
        faceIndex.emplace(full, index);
        return index;
    }

    std::vector<std::string> chainFor(const std::string& fontName) const {
        auto it = chains.find(fontName);
        if (it != chains.end()) return it->second;
        std::vector<std::string> chain = chains.at("*");
        if (isFontFileName(fontName)) {
            chain.insert(chain.begin(), fontName);
        } else if (fontName.find("Bold") != std::string::npos || fontName.find("bold") != std::string::npos) {
            chain.insert(chain.begin(), kBold);
        }
        return chain;
    }

    bool setSize(int face, long size26) {
        Face& f = faces[size_t(face)];
        if (f.size26 == size26) return true;
        if (FT_Set_Char_Size(f.face, 0, size26, 72, 72) != 0) return false;
        f.size26 = size26;
        return true;
    }

    Glyph& glyph(int face, unsigned index, long size26, bool needBitmap) {
        if (glyphs.size() >= kMaxCachedGlyphs) glyphs.clear();
        Glyph& g = glyphs[GlyphKey{face, index, size26}];
        if (g.loaded && (!needBitmap || g.rendered)) return g;
        g.loaded = true;
        if (!setSize(face, size26)) return g;
        FT_Face f = faces[size_t(face)].face;
        const FT_Int32 flags = needBitmap ? (FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) : FT_LOAD_NO_BITMAP;
        if (FT_Load_Glyph(f, index, flags) != 0) {
            g.rendered = needBitmap;
            return g;
        }
        g.advance26 = f->glyph->advance.x;
        if (needBitmap) {
            g.rendered = true;
            const FT_Bitmap& bm = f->glyph->bitmap;
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.buffer && bm.width > 0 && bm.rows > 0) {
                g.left = f->glyph->bitmap_left;
                g.top = f->glyph->bitmap_top;
                g.width = int(bm.width);
                g.rows = int(bm.rows);
                g.coverage.resize(size_t(g.width) * size_t(g.rows));
                for (int y = 0; y < g.rows; ++y) {
                    const unsigned char* src = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
                    std::copy(src, src + g.width, g.coverage.begin() + std::ptrdiff_t(y) * g.width);
                }
            }
        }
        return g;
    }

    // The face and glyph for one character: the script's own font first, then the chain in
    // order; the first face of the chain (its "missing" box) when none has the character.
    bool pick(char32_t cp, const std::vector<int>& chainFaces, const int scriptFaces[], int& face,
              unsigned& glyphIndex) {
        const int preferred = scriptFaces[int(scriptOf(cp))];
        if (preferred >= 0) {
            if (unsigned gi = FT_Get_Char_Index(faces[size_t(preferred)].face, cp)) {
                face = preferred;
                glyphIndex = gi;
                return true;
            }
        }
        for (int f : chainFaces) {
            if (unsigned gi = FT_Get_Char_Index(faces[size_t(f)].face, cp)) {
                face = f;
                glyphIndex = gi;
                return true;
            }
        }
        if (chainFaces.empty()) return false;
        face = chainFaces.front();
        glyphIndex = 0;
        return true;
    }

    bool layout(const std::string& utf8, const TextStyle& style, Layout& out) {
        std::vector<int> chainFaces;
        for (const std::string& file : chainFor(style.fontName)) {
            int f = open(file);
            if (f >= 0 && std::find(chainFaces.begin(), chainFaces.end(), f) == chainFaces.end())
                chainFaces.push_back(f);
        }
        if (chainFaces.empty()) return false;
        // Latin, Cyrillic, Greek and everything else: the chain's own order.
        int scriptFaces[int(Script::COUNT)];
        scriptFaces[int(Script::COMMON)] = -1;
        scriptFaces[int(Script::CJK)] = open(kCjk);
        scriptFaces[int(Script::HANGUL)] = open(kHangul);
        scriptFaces[int(Script::THAI)] = open(kThai);
        scriptFaces[int(Script::DEVANAGARI)] = open(kDevanagari);

        const float fontSize = std::clamp(std::isfinite(style.fontSize) ? style.fontSize : kMinFontSize,
                                          kMinFontSize, kMaxFontSize);
        const long size26 = std::lround(fontSize * 64.f);
        const float letterSpacing = std::isfinite(style.letterSpacing) ? style.letterSpacing : 0.f;
        const float lineSpacing = std::isfinite(style.lineSpacing) ? style.lineSpacing : 0.f;
        const float wrapWidth = std::isfinite(style.dimensions.width) && style.dimensions.width > 0
                                    ? style.dimensions.width
                                    : 0.f;

        // Paragraphs of placed characters.
        std::vector<std::vector<Placed>> paragraphs(1);
        std::vector<bool> facesUsed(faces.size(), false);
        facesUsed[size_t(chainFaces.front())] = true;
        std::vector<char32_t> text = decodeUtf8(utf8);
        reorderForDisplay(text);
        for (char32_t cp : text) {
            if (cp == '\n') {
                paragraphs.emplace_back();
                continue;
            }
            if (cp == '\r') continue;
            if (cp == '\t') cp = ' ';
            Placed p;
            p.cp = cp;
            if (cp < 0x20 || cp == 0x7F) {  // control characters take no room
                paragraphs.back().push_back(p);
                continue;
            }
            if (!pick(cp, chainFaces, scriptFaces, p.face, p.glyph)) return false;
            facesUsed[size_t(p.face)] = true;
            p.advance = float(glyph(p.face, p.glyph, size26, false).advance26) / 64.f;
            paragraphs.back().push_back(p);
        }
        if (utf8.empty()) paragraphs.clear();

        // One line height for the whole text: the tallest font used, so mixed scripts line up.
        float ascent = 0, descent = 0;
        for (size_t f = 0; f < faces.size(); ++f) {
            if (!facesUsed[f] || !setSize(int(f), size26)) continue;
            const FT_Size_Metrics& m = faces[f].face->size->metrics;
            ascent = std::max(ascent, float(m.ascender) / 64.f);
            descent = std::max(descent, float(-m.descender) / 64.f);
        }
        out.ascent = ascent;
        out.lineHeight = ascent + descent;

        auto widthOf = [&](const std::vector<Placed>& g, size_t from, size_t to) {
            float w = 0;
            for (size_t i = from; i < to; ++i) {
                w += g[i].advance;
                if (i + 1 < to && g[i].advance > 0) w += letterSpacing;
            }
            return w;
        };
        auto isSpace = [](char32_t c) { return c == ' ' || c == 0x3000 || c == 0xA0; };

        for (const std::vector<Placed>& para : paragraphs) {
            if (wrapWidth <= 0 || para.empty()) {
                out.lines.push_back(Line{para, widthOf(para, 0, para.size())});
                continue;
            }
            size_t start = 0;
            while (start < para.size()) {
                // Grow the line while it fits; remember the last place a line may end.
                size_t end = start, lastBreak = start;
                while (end < para.size()) {
                    const size_t next = end + 1;
                    // Trailing spaces hang outside the box.
                    size_t visible = next;
                    while (visible > start && isSpace(para[visible - 1].cp)) --visible;
                    if (widthOf(para, start, visible) > wrapWidth && visible > start) break;
                    end = next;
                    const char32_t c = para[end - 1].cp;
                    const bool nextIsSpace = end < para.size() && isSpace(para[end].cp);
                    if ((isSpace(c) && !nextIsSpace) || breaksAnywhere(c) ||
                        (end < para.size() && breaksAnywhere(para[end].cp)))
                        lastBreak = end;
                }
                if (end < para.size()) {
                    if (lastBreak > start) {
                        end = lastBreak;
                    } else if (end == start) {
                        end = start + 1;  // a character wider than the box stands alone
                    }
                    // Combining marks (no advance) stay with the character they sit on.
                    while (end < para.size() && para[end].advance == 0 && !isSpace(para[end].cp)) ++end;
                }
                size_t visible = end;
                while (visible > start && isSpace(para[visible - 1].cp)) --visible;
                Line line;
                line.glyphs.assign(para.begin() + std::ptrdiff_t(start),
                                   para.begin() + std::ptrdiff_t(visible));
                line.width = widthOf(para, start, visible);
                out.lines.push_back(std::move(line));
                start = end;
                while (start < para.size() && isSpace(para[start].cp)) ++start;
            }
        }

        out.textWidth = 0;
        for (const Line& l : out.lines) out.textWidth = std::max(out.textWidth, l.width);
        const size_t n = out.lines.size();
        out.textHeight = n == 0 ? 0.f : float(n) * out.lineHeight + float(n - 1) * lineSpacing;
        const float boxH = std::isfinite(style.dimensions.height) && style.dimensions.height > 0
                               ? style.dimensions.height
                               : 0.f;
        out.size = Size(wrapWidth > 0 ? wrapWidth : out.textWidth, boxH > 0 ? boxH : out.textHeight);
        return true;
    }
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {}
FontLibrary::~FontLibrary() = default;

FontLibrary* FontLibrary::getInstance() {
    return &engine().fonts.get();
}

void FontLibrary::setFallbackChain(const std::string& fontName, std::vector<std::string> files) {
    if (files.empty()) {
        if (fontName != "*") impl_->chains.erase(fontName);
        return;
    }
    impl_->chains[fontName] = std::move(files);
}

bool FontLibrary::hasFont(const std::string& fontName) {
    for (const std::string& file : impl_->chainFor(fontName))
        if (impl_->open(file) >= 0) return true;
    return false;
}

TextLayout FontLibrary::measure(const std::string& utf8, const TextStyle& style) {
    Layout l;
    TextLayout out;
    if (!impl_->layout(utf8, style, l)) return out;
    out.size = l.size;
    out.lineCount = int(l.lines.size());
    return out;
}

Texture* FontLibrary::render(const std::string& utf8, const TextStyle& style) {
    Layout l;
    if (!impl_->layout(utf8, style, l)) return nullptr;
    const int w = std::min(kMaxTextureSide, int(std::ceil(l.size.width)));
    const int h = std::min(kMaxTextureSide, int(std::ceil(l.size.height)));
    if (w <= 0 || h <= 0) return nullptr;
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;

    const float fontSize =
        std::clamp(std::isfinite(style.fontSize) ? style.fontSize : kMinFontSize, kMinFontSize, kMaxFontSize);
    const long size26 = std::lround(fontSize * 64.f);
    const float letterSpacing = std::isfinite(style.letterSpacing) ? style.letterSpacing : 0.f;
    const float lineSpacing = std::isfinite(style.lineSpacing) ? style.lineSpacing : 0.f;

    // Text block placement inside the picture (y down from the top row); what falls outside is cut.
    float top = 0;
    if (style.vAlign == TextVAlignment::CENTER) top = (float(h) - l.textHeight) * 0.5f;
    if (style.vAlign == TextVAlignment::BOTTOM) top = float(h) - l.textHeight;

    for (size_t li = 0; li < l.lines.size(); ++li) {
        const Line& line = l.lines[li];
        float x = 0;
        if (style.hAlign == TextHAlignment::CENTER) x = (float(w) - line.width) * 0.5f;
        if (style.hAlign == TextHAlignment::RIGHT) x = float(w) - line.width;
        const float baseline = top + float(li) * (l.lineHeight + lineSpacing) + l.ascent;
        for (size_t gi = 0; gi < line.glyphs.size(); ++gi) {
            const Placed& p = line.glyphs[gi];
            if (p.face >= 0) {
                const Glyph& g = impl_->glyph(p.face, p.glyph, size26, true);
                const int ox = int(std::lround(x)) + g.left;
                const int oy = int(std::lround(baseline)) - g.top;
                for (int y = 0; y < g.rows; ++y) {
                    const int py = oy + y;
                    if (py < 0 || py >= h) continue;
                    for (int xx = 0; xx < g.width; ++xx) {
                        const int px = ox + xx;
                        if (px < 0 || px >= w) continue;
                        uint8_t& a = rgba[(size_t(py) * size_t(w) + size_t(px)) * 4 + 3];
                        a = std::max(a, g.coverage[size_t(y) * size_t(g.width) + size_t(xx)]);
                    }
                }
            }
            x += p.advance;
            if (gi + 1 < line.glyphs.size() && p.advance > 0) x += letterSpacing;
        }
    }
    return Texture::createFromRGBA(w, h, std::move(rgba), "text");
}

}  // namespace eng
