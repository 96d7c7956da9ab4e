#include "engine/media/Font.h"

#include <ft2build.h>

#include "engine/core/Engine.h"
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <sys/stat.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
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
// Widths and heights this close to the box still fit it (pixels): float sums, not overflow.
constexpr float kFitSlack = 0.01f;
// A shrinking text is tried at sizes this far apart (26.6 units: a quarter of a pixel).
constexpr long kShrinkStep26 = 16;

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

// Line breaking follows no one locale: the rules of each script come with its characters. A
// Japanese text (one with kana) breaks between its phrases where ICU knows them, as a reader
// expects, not between any two characters.
constexpr const char* kBreakLocale = "root";
constexpr const char* kPhraseBreakLocale = "ja@lw=phrase";

// How far an ellipsis in Chinese or Japanese is raised from the baseline, in ems: its dots to the
// middle of the ideographs.
constexpr float kCentredEllipsisRise = 0.3f;

// Letter spacing would pull a ligature's letters apart: it is shaped without them.
const hb_feature_t kNoLigatures[] = {
    {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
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

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

// One paragraph of the text (the text between two "\n"): its characters as the shaper and the
// line breaker read them, where each starts in the UTF-8 text, and the face that draws it.
struct Paragraph {
    std::vector<hb_codepoint_t> text;
    std::vector<size_t> bytes;  // one more than text: the last is where the paragraph ends
    std::vector<int> faces;
    // Where a line may end and where a character ends (one more than text), found once for every
    // size a shrinking text is tried at; empty when the text is not wrapped.
    std::vector<uint8_t> lineEnds, characterEnds;
    // Set where a character continues the word of the one before in a script whose letters join
    // (Thai, Devanagari): letter spacing never goes between them.
    std::vector<uint8_t> joined;
    // Set for an ellipsis in Chinese or Japanese that the CJK font cannot draw: the Latin font's
    // dots, drawn on its baseline, are raised to the middle of the line as CJK writes them.
    std::vector<uint8_t> centred;
};

// Every byte of a malformed sequence reads as one U+FFFD; tabs are spaces and other control
// characters take no room.
std::vector<Paragraph> paragraphsOf(const std::string& s) {
    std::vector<Paragraph> out;
    if (s.empty()) return out;
    out.emplace_back();
    for (size_t i = 0; i < s.size();) {
        const Utf8::Decoded d = Utf8::decode(s, i);
        const char32_t cp = d.codePoint;
        Paragraph& p = out.back();
        if (cp == '\n') {
            p.bytes.push_back(i);
            out.emplace_back();
        } else if (cp == '\t') {
            p.text.push_back(' ');
            p.bytes.push_back(i);
        } else if (cp >= 0x20 && cp != 0x7F) {
            p.text.push_back(cp);
            p.bytes.push_back(i);
        }
        i += d.valid ? d.length : 1;
    }
    out.back().bytes.push_back(s.size());
    return out;
}

// A space a line may end on: it hangs outside the box. No-break spaces are not among them.
bool isBreakingSpace(hb_codepoint_t c) {
    return u_isWhitespace(UChar32(c)) != 0;
}

bool isHangul(hb_codepoint_t c) {
    return scriptOf(char32_t(c)) == Script::HANGUL;
}

bool isKana(hb_codepoint_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F);
}

// Thai and Devanagari letters join into words (the headline of Devanagari runs through them):
// spacing them apart would break the word.
bool joinsIntoWords(hb_codepoint_t c) {
    const Script s = scriptOf(char32_t(c));
    return s == Script::THAI || s == Script::DEVANAGARI;
}

bool isPunctuation(hb_unicode_funcs_t* unicode, hb_codepoint_t c) {
    switch (hb_unicode_general_category(unicode, c)) {
        case HB_UNICODE_GENERAL_CATEGORY_CONNECT_PUNCTUATION:
        case HB_UNICODE_GENERAL_CATEGORY_DASH_PUNCTUATION:
        case HB_UNICODE_GENERAL_CATEGORY_OPEN_PUNCTUATION:
        case HB_UNICODE_GENERAL_CATEGORY_CLOSE_PUNCTUATION:
        case HB_UNICODE_GENERAL_CATEGORY_INITIAL_PUNCTUATION:
        case HB_UNICODE_GENERAL_CATEGORY_FINAL_PUNCTUATION:
        case HB_UNICODE_GENERAL_CATEGORY_OTHER_PUNCTUATION:
            return true;
        default:
            return false;
    }
}

// A mark, a joiner or a variation selector belongs with the character before it.
bool joinsPrevious(hb_unicode_funcs_t* unicode, hb_codepoint_t c) {
    if (hb_unicode_script(unicode, c) == HB_SCRIPT_INHERITED) return true;
    const hb_unicode_general_category_t category = hb_unicode_general_category(unicode, c);
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

bool isRealScript(hb_script_t s) {
    return s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN &&
           s != HB_SCRIPT_INVALID;
}

struct Face {
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;  // HarfBuzz's view of the same face, scaled for each layout
    std::string path;
    long size26 = 0;  // the FreeType size last set, 26.6 pixels
};

struct GlyphKey {
    int face;
    unsigned glyph;
    long size26;
    bool operator<(const GlyphKey& o) const {
        return std::tie(face, glyph, size26) < std::tie(o.face, o.glyph, o.size26);
    }
};

// A glyph's picture, rendered on first use.
struct Glyph {
    bool rendered = false;
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<uint8_t> coverage;  // rows x width, 0..255
};

// One glyph from the shaper; `cluster` is the index of the cluster's first character in its
// paragraph.
struct Shaped {
    size_t cluster = 0;
    int face = -1;
    unsigned glyph = 0;
    float advance = 0, dx = 0, dy = 0;  // pixels, y up
};

// One glyph of a finished line, at its place from the line's start; `cluster` is a byte offset.
struct Placed {
    size_t cluster = 0;
    int face = -1;
    unsigned glyph = 0;
    float x = 0, y = 0, advance = 0;
};

struct Line {
    std::vector<Placed> glyphs;
    float width = 0;
    size_t begin = 0, end = 0;  // bytes of the text
};

struct Layout {
    std::vector<Line> lines;
    float ascent = 0, lineHeight = 0, textHeight = 0, textWidth = 0;
    long size26 = 0;
    float lineSpacing = 0;
    bool fits = true;
    Size size;
};

// What a layout is asked for, once the style's numbers are made safe.
struct Request {
    long size26 = 0;
    float letterSpacing = 0, lineSpacing = 0;
    float wrapWidth = 0;  // 0: lines end only at "\n"
    float boxHeight = 0;  // 0: as high as the lines
    bool balanced = false;
};

// The pen positions of shaped glyphs; letter spacing goes after every cluster that takes room,
// except the line's last and one whose next cluster continues its word in Thai or Devanagari.
Line place(const std::vector<Shaped>& shaped, float letterSpacing, const std::vector<uint8_t>& joined) {
    Line line;
    line.glyphs.reserve(shaped.size());
    float x = 0, clusterAdvance = 0;
    for (size_t i = 0; i < shaped.size(); ++i) {
        const Shaped& s = shaped[i];
        line.glyphs.push_back(Placed{s.cluster, s.face, s.glyph, x + s.dx, s.dy, s.advance});
        x += s.advance;
        clusterAdvance += s.advance;
        const bool last = i + 1 == shaped.size();
        if (last || shaped[i + 1].cluster != s.cluster) {
            const size_t next = last ? 0 : shaped[i + 1].cluster;
            if (!last && clusterAdvance > 0 && !(next < joined.size() && joined[next])) x += letterSpacing;
            clusterAdvance = 0;
        }
    }
    line.width = x;
    return line;
}

}  // namespace

struct FontLibrary::Impl {
    FT_Library library = nullptr;
    std::vector<Face> faces;                         // by index
    std::unordered_map<std::string, int> faceIndex;  // resolved path -> index, -1 when unloadable
    std::map<std::string, std::vector<std::string>> chains;
    std::map<GlyphKey, Glyph> glyphs;
    hb_buffer_t* buffer = nullptr;
    hb_unicode_funcs_t* unicode = nullptr;
    // ICU's rules for where a line may end and where a character (a grapheme) ends; null when ICU
    // cannot open them, and then lines end at spaces and words are cut between code points.
    UBreakIterator* lineBreaks = nullptr;
    UBreakIterator* phraseBreaks = nullptr;  // Japanese phrases; null where ICU has none
    UBreakIterator* characterBreaks = nullptr;
    // The last text laid out: a label measures its text and then draws it, and a text fitted into
    // its box is not fitted twice.
    struct Recent {
        std::string text;
        TextStyle style;
        Layout layout;
    };
    std::optional<Recent> recent;

    Impl() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
        chains["*"] = {kRegular, kCjk, kHangul, kThai, kDevanagari};
        buffer = hb_buffer_create();
        unicode = hb_unicode_funcs_get_default();
        UErrorCode status = U_ZERO_ERROR;
        lineBreaks = ubrk_open(UBRK_LINE, kBreakLocale, nullptr, 0, &status);
        if (U_FAILURE(status)) lineBreaks = nullptr;
        status = U_ZERO_ERROR;
        phraseBreaks = ubrk_open(UBRK_LINE, kPhraseBreakLocale, nullptr, 0, &status);
        if (U_FAILURE(status)) phraseBreaks = nullptr;
        status = U_ZERO_ERROR;
        characterBreaks = ubrk_open(UBRK_CHARACTER, kBreakLocale, nullptr, 0, &status);
        if (U_FAILURE(status)) characterBreaks = nullptr;
    }
    ~Impl() {
        if (characterBreaks) ubrk_close(characterBreaks);
        if (lineBreaks) ubrk_close(lineBreaks);
        if (phraseBreaks) ubrk_close(phraseBreaks);
        hb_buffer_destroy(buffer);
        // The shaper holds a reference to its FreeType face: it goes first.
        for (Face& f : faces) {
            hb_font_destroy(f.shaper);
            if (f.face) FT_Done_Face(f.face);
        }
        if (library) FT_Done_FreeType(library);
    }
    Impl(const Impl&) = delete;  // the FreeType, HarfBuzz and ICU handles have one owner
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
                hb_face_t* shaped = hb_ft_face_create_referenced(face);
                hb_font_t* shaper = hb_font_create(shaped);
                hb_face_destroy(shaped);  // the font keeps it
                index = int(faces.size());
                faces.push_back(Face{face, shaper, full, 0});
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

    bool hasGlyph(int face, hb_codepoint_t cp) const {
        return face >= 0 && FT_Get_Char_Index(faces[size_t(face)].face, cp) != 0;
    }

    Glyph& glyph(int face, unsigned index, long size26) {
        if (glyphs.size() >= kMaxCachedGlyphs) glyphs.clear();
        Glyph& g = glyphs[GlyphKey{face, index, size26}];
        if (g.rendered) return g;
        g.rendered = true;
        if (!setSize(face, size26)) return g;
        FT_Face f = faces[size_t(face)].face;
        if (FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) return g;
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
        return g;
    }

    // The face for one character: the script's own font first, then the chain in order; the first
    // face of the chain (its "missing" box) when none has the character.
    int pick(hb_codepoint_t cp, const std::vector<int>& chainFaces, const int scriptFaces[]) const {
        const int preferred = scriptFaces[int(scriptOf(char32_t(cp)))];
        if (hasGlyph(preferred, cp)) return preferred;
        for (int f : chainFaces)
            if (hasGlyph(f, cp)) return f;
        return chainFaces.front();
    }

    // Marks stay in the face of the letter they sit on when it has them, so that the shaper sees
    // the cluster whole. Punctuation takes the face of the script around it (the nearest letter
    // before it, else after it) when that face has it: a "?" in Korean or Hindi matches its
    // sentence's weight and size.
    void chooseFaces(Paragraph& p, const std::vector<int>& chainFaces, const int scriptFaces[]) const {
        const size_t n = p.text.size();
        p.faces.resize(n);
        p.joined.assign(n, 0);
        p.centred.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            const hb_codepoint_t cp = p.text[i];
            if (i > 0 && joinsIntoWords(cp) && joinsIntoWords(p.text[i - 1])) p.joined[i] = 1;
            if (i > 0 && joinsPrevious(unicode, cp) && hasGlyph(p.faces[i - 1], cp)) {
                p.faces[i] = p.faces[i - 1];
                continue;
            }
            p.faces[i] = pick(cp, chainFaces, scriptFaces);
        }
        auto scriptFace = [&](size_t i) {
            const Script s = scriptOf(char32_t(p.text[i]));
            return s == Script::COMMON ? -1 : scriptFaces[int(s)];
        };
        for (size_t i = 0; i < n; ++i) {
            if (!isPunctuation(unicode, p.text[i]) || scriptOf(char32_t(p.text[i])) != Script::COMMON)
                continue;
            auto isLetter = [&](size_t k) {
                return !isPunctuation(unicode, p.text[k]) && !isBreakingSpace(p.text[k]);
            };
            std::optional<size_t> letter;
            for (size_t b = i; b-- > 0 && !letter;)
                if (isLetter(b)) letter = b;
            for (size_t a = i + 1; a < n && !letter; ++a)
                if (isLetter(a)) letter = a;
            const int around = letter ? scriptFace(*letter) : -1;
            if (around >= 0 && hasGlyph(around, p.text[i])) p.faces[i] = around;
            if (around >= 0 && !hasGlyph(around, p.text[i]) && p.text[i] == 0x2026 &&
                scriptOf(char32_t(p.text[*letter])) == Script::CJK)
                p.centred[i] = 1;
        }
    }

    // Shapes characters [begin, end) of a paragraph, run by run (one face and one script a run),
    // the characters around them given as context. The glyphs come in drawing order.
    std::vector<Shaped> shape(const Paragraph& p, size_t begin, size_t end, long size26, bool ligatures) {
        std::vector<Shaped> out;
        size_t runStart = begin;
        while (runStart < end) {
            const int face = p.faces[runStart];
            hb_script_t script = HB_SCRIPT_COMMON;
            size_t runEnd = runStart;
            for (; runEnd < end && p.faces[runEnd] == face; ++runEnd) {
                const hb_script_t s = hb_unicode_script(unicode, p.text[runEnd]);
                if (!isRealScript(s)) continue;
                if (script == HB_SCRIPT_COMMON) {
                    script = s;
                } else if (s != script) {
                    break;
                }
            }
            hb_buffer_clear_contents(buffer);
            hb_buffer_add_codepoints(buffer, p.text.data(), int(p.text.size()), unsigned(runStart),
                                     int(runEnd - runStart));
            hb_direction_t direction = hb_script_get_horizontal_direction(script);
            if (direction == HB_DIRECTION_INVALID) direction = HB_DIRECTION_LTR;
            hb_buffer_set_direction(buffer, direction);
            hb_buffer_set_script(buffer, script);
            unsigned flags = HB_BUFFER_FLAG_DEFAULT;
            if (runStart == 0) flags |= HB_BUFFER_FLAG_BOT;
            if (runEnd == p.text.size()) flags |= HB_BUFFER_FLAG_EOT;
            hb_buffer_set_flags(buffer, hb_buffer_flags_t(flags));
            hb_font_t* font = faces[size_t(face)].shaper;
            hb_font_set_scale(font, int(size26), int(size26));
            hb_shape(font, buffer, ligatures ? nullptr : kNoLigatures,
                     ligatures ? 0 : unsigned(std::size(kNoLigatures)));
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
            for (unsigned i = 0; i < count; ++i) {
                const size_t c = info[i].cluster;
                const bool centred = c < p.centred.size() && p.centred[c];
                out.push_back(Shaped{c, face, info[i].codepoint, float(pos[i].x_advance) / 64.f,
                                     float(pos[i].x_offset) / 64.f,
                                     float(pos[i].y_offset) / 64.f +
                                         (centred ? kCentredEllipsisRise * float(size26) / 64.f : 0.f)});
            }
            runStart = runEnd;
        }
        return out;
    }

    // Boundaries found by an ICU break iterator, by character index: at[i] when a boundary lies
    // before character i (at[0] is never set, at[n] always).
    static std::vector<uint8_t> boundaries(UBreakIterator* iterator, const Paragraph& p) {
        const size_t n = p.text.size();
        std::vector<uint8_t> at(n + 1, 0);
        at[n] = 1;
        if (!iterator) return at;
        std::vector<UChar> units;
        std::vector<size_t> charOf;  // the character each UTF-16 unit belongs to, and the end
        units.reserve(n);
        charOf.reserve(n + 1);
        for (size_t i = 0; i < n; ++i) {
            const hb_codepoint_t cp = p.text[i];
            if (cp > 0xFFFF) {
                units.push_back(UChar(0xD7C0 + (cp >> 10)));
                units.push_back(UChar(0xDC00 | (cp & 0x3FF)));
                charOf.push_back(i);
            } else {
                units.push_back(UChar(cp));
            }
            charOf.push_back(i);
        }
        charOf.push_back(n);
        UErrorCode status = U_ZERO_ERROR;
        ubrk_setText(iterator, units.data(), int32_t(units.size()), &status);
        if (U_FAILURE(status)) return at;
        for (int32_t b = ubrk_first(iterator); b != UBRK_DONE; b = ubrk_next(iterator))
            if (b > 0 && size_t(b) <= units.size()) at[charOf[size_t(b)]] = 1;
        static const UChar kNoText[1] = {0};
        ubrk_setText(iterator, kNoText, 0, &status);  // the units go away with this call
        return at;
    }

    // Where a line of the paragraph may end: ICU's line break rules (a Japanese text's phrases);
    // a text with Hangul only after a space (Korean puts spaces between its words; the rules alone
    // would break between any two syllables, inside "Wi-Fi" or before a particle). Without ICU,
    // after spaces.
    std::vector<uint8_t> lineEnds(const Paragraph& p) const {
        const bool japanese = std::any_of(p.text.begin(), p.text.end(), isKana);
        const bool korean = std::any_of(p.text.begin(), p.text.end(), isHangul);
        UBreakIterator* rules = japanese && phraseBreaks ? phraseBreaks : lineBreaks;
        std::vector<uint8_t> at = boundaries(rules, p);
        const size_t n = p.text.size();
        for (size_t i = 1; i < n; ++i) {
            const bool afterSpace = isBreakingSpace(p.text[i - 1]) && !isBreakingSpace(p.text[i]);
            if (!rules)
                at[i] = afterSpace;
            else if (korean)
                at[i] = at[i] && afterSpace;
        }
        return at;
    }

    std::vector<uint8_t> characterEnds(const Paragraph& p) const {
        std::vector<uint8_t> at = boundaries(characterBreaks, p);
        if (!characterBreaks) std::fill(at.begin() + 1, at.end(), uint8_t(1));
        return at;
    }

    Line finish(const Paragraph& p, size_t begin, size_t end, const std::vector<Shaped>& shaped,
                float letterSpacing) const {
        Line line = place(shaped, letterSpacing, p.joined);
        for (Placed& g : line.glyphs) g.cluster = p.bytes[std::min(g.cluster, p.text.size())];
        line.begin = p.bytes[begin];
        line.end = end > begin ? p.bytes[end] : line.begin;
        return line;
    }

    // Lines of one paragraph no wider than the box: each as long as it can be, ending where the
    // line break rules allow, the spaces it ends on hanging outside. A word wider than the box is
    // cut between characters (`cut` is then set).
    void breakLines(const Paragraph& p, const Request& r, bool ligatures, std::vector<Line>& out, bool& cut) {
        const size_t n = p.text.size();
        const std::vector<Shaped> whole = shape(p, 0, n, r.size26, ligatures);
        // The width of characters [s, e) as shaped in the whole paragraph, for choosing where a line
        // ends; the line chosen is then shaped on its own and checked.
        std::vector<float> advance(n + 1, 0.f);
        std::vector<int> clusters(n + 1, 0);
        {
            std::vector<float> byChar(n, 0.f);
            std::vector<uint8_t> starts(n, 0);
            for (const Shaped& s : whole) {
                if (s.cluster >= n) continue;
                byChar[s.cluster] += s.advance;
                starts[s.cluster] = 1;
            }
            for (size_t i = 0; i < n; ++i) {
                advance[i + 1] = advance[i] + byChar[i];
                const bool spaced = starts[i] && byChar[i] > 0 && !(i < p.joined.size() && p.joined[i]);
                clusters[i + 1] = clusters[i] + (spaced ? 1 : 0);
            }
        }
        auto estimate = [&](size_t s, size_t e) {
            return advance[e] - advance[s] +
                   r.letterSpacing * float(std::max(0, clusters[e] - clusters[s] - 1));
        };
        auto visibleEnd = [&](size_t s, size_t e) {
            while (e > s && isBreakingSpace(p.text[e - 1])) --e;
            return e;
        };
        const std::vector<uint8_t>& ends = p.lineEnds;
        const std::vector<uint8_t>& characters = p.characterEnds;

        size_t start = 0;
        while (start < n) {
            size_t end = 0;
            for (size_t b = start + 1; b <= n; ++b) {
                if (!ends[b]) continue;
                if (estimate(start, visibleEnd(start, b)) > r.wrapWidth + kFitSlack) break;
                end = b;
            }
            if (end > 0) {
                // Shaped on its own a line may come out wider (kerning, contextual forms at its
                // edges): then it ends at the break before.
                for (;;) {
                    const size_t visible = visibleEnd(start, end);
                    Line line = finish(p, start, visible, shape(p, start, visible, r.size26, ligatures),
                                       r.letterSpacing);
                    size_t before = end - 1;
                    while (before > start && !ends[before]) --before;
                    if (line.width <= r.wrapWidth + kFitSlack || before == start) {
                        out.push_back(std::move(line));
                        break;
                    }
                    end = before;
                }
            } else {
                // The first word alone is wider than the box: as many whole characters as fit, at
                // least one.
                size_t word = start + 1;
                while (!ends[word]) ++word;
                end = start + 1;
                while (end < word && !characters[end]) ++end;
                for (size_t c = end + 1; c < word; ++c) {
                    if (!characters[c]) continue;
                    if (estimate(start, c) > r.wrapWidth + kFitSlack) break;
                    end = c;
                }
                cut = true;
                const size_t visible = visibleEnd(start, end);
                out.push_back(finish(p, start, visible, shape(p, start, visible, r.size26, ligatures),
                                     r.letterSpacing));
            }
            start = end;
        }
    }

    // The paragraph's lines broken at the narrowest width that needs no more of them, so that they
    // come out even: no word alone on the last.
    void balance(const Paragraph& p, const Request& r, bool ligatures, std::vector<Line>& lines) {
        float low = r.wrapWidth * 0.5f, high = r.wrapWidth;  // `high` needs no more lines
        while (high - low > 1.f) {
            Request narrower = r;
            narrower.wrapWidth = (low + high) * 0.5f;
            std::vector<Line> trial;
            bool trialCut = false;
            breakLines(p, narrower, ligatures, trial, trialCut);
            if (!trialCut && trial.size() <= lines.size()) {
                high = narrower.wrapWidth;
                lines = std::move(trial);
            } else {
                low = narrower.wrapWidth;
            }
        }
    }

    void layoutAt(const std::vector<Paragraph>& paragraphs, const std::vector<bool>& facesUsed,
                  const Request& r, Layout& out) {
        out = Layout{};
        out.size26 = r.size26;
        out.lineSpacing = r.lineSpacing;
        // One line height for the whole text: the tallest font used, so mixed scripts line up.
        float ascent = 0, descent = 0;
        for (size_t f = 0; f < faces.size(); ++f) {
            if (!facesUsed[f] || !setSize(int(f), r.size26)) continue;
            const FT_Size_Metrics& m = faces[f].face->size->metrics;
            ascent = std::max(ascent, float(m.ascender) / 64.f);
            descent = std::max(descent, float(-m.descender) / 64.f);
        }
        out.ascent = ascent;
        out.lineHeight = ascent + descent;

        const bool ligatures = r.letterSpacing == 0.f;
        bool cut = false;
        for (const Paragraph& p : paragraphs) {
            const size_t n = p.text.size();
            if (r.wrapWidth <= 0 || n == 0) {
                out.lines.push_back(finish(p, 0, n, shape(p, 0, n, r.size26, ligatures), r.letterSpacing));
                continue;
            }
            std::vector<Line> lines;
            bool paragraphCut = false;
            breakLines(p, r, ligatures, lines, paragraphCut);
            if (r.balanced && lines.size() > 1 && !paragraphCut) balance(p, r, ligatures, lines);
            cut = cut || paragraphCut;
            for (Line& l : lines) out.lines.push_back(std::move(l));
        }

        out.textWidth = 0;
        for (const Line& l : out.lines) out.textWidth = std::max(out.textWidth, l.width);
        const size_t n = out.lines.size();
        out.textHeight = n == 0 ? 0.f : float(n) * out.lineHeight + float(n - 1) * r.lineSpacing;
        out.size = Size(r.wrapWidth > 0 ? r.wrapWidth : out.textWidth,
                        r.boxHeight > 0 ? r.boxHeight : out.textHeight);
        out.fits = !cut && (r.wrapWidth <= 0 || out.textWidth <= r.wrapWidth + kFitSlack) &&
                   (r.boxHeight <= 0 || out.textHeight <= r.boxHeight + kFitSlack);
    }

    /// The text laid out, kept until another text or style is laid out; nullptr without a font.
    const Layout* layout(const std::string& utf8, const TextStyle& style) {
        if (recent && recent->text == utf8 && recent->style == style) return &recent->layout;
        Layout fresh;
        if (!layoutAnew(utf8, style, fresh)) return nullptr;
        recent = Recent{utf8, style, std::move(fresh)};
        return &recent->layout;
    }

    bool layoutAnew(const std::string& utf8, const TextStyle& style, Layout& out) {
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

        std::vector<Paragraph> paragraphs = paragraphsOf(utf8);
        std::vector<bool> facesUsed(faces.size(), false);
        facesUsed[size_t(chainFaces.front())] = true;
        const bool wrapped = std::isfinite(style.dimensions.width) && style.dimensions.width > 0;
        for (Paragraph& p : paragraphs) {
            chooseFaces(p, chainFaces, scriptFaces);
            for (int f : p.faces) facesUsed[size_t(f)] = true;
            if (wrapped && !p.text.empty()) {
                p.lineEnds = lineEnds(p);
                p.characterEnds = characterEnds(p);
            }
        }

        const float fontSize = std::clamp(finiteOr(style.fontSize, kMinFontSize), kMinFontSize, kMaxFontSize);
        Request r;
        r.size26 = std::lround(fontSize * 64.f);
        r.letterSpacing = finiteOr(style.letterSpacing, 0.f);
        r.lineSpacing = finiteOr(style.lineSpacing, 0.f);
        r.wrapWidth = std::max(0.f, finiteOr(style.dimensions.width, 0.f));
        r.boxHeight = std::max(0.f, finiteOr(style.dimensions.height, 0.f));
        r.balanced = style.balanced;
        layoutAt(paragraphs, facesUsed, r, out);
        const bool boxed = r.wrapWidth > 0 || r.boxHeight > 0;
        if (out.fits || style.overflow != TextOverflow::SHRINK || !boxed) return true;

        // Sizes are tried downwards a quarter pixel at a time, the spacings scaled with the size,
        // down to half the style's size: the first that fits is the largest (a text does not fit
        // better at every smaller size, as its lines fall differently). Below half, the range is
        // halved until the largest size that fits is found.
        const long nominal = r.size26;
        auto at = [&](long size26, Layout& l) {
            Request smaller = r;
            smaller.size26 = size26;
            const float scale = float(size26) / float(nominal);
            smaller.letterSpacing = r.letterSpacing * scale;
            smaller.lineSpacing = r.lineSpacing * scale;
            layoutAt(paragraphs, facesUsed, smaller, l);
        };
        const long smallest = std::lround(kMinFontSize * 64.f);
        const long half = std::max(smallest, nominal / 2);
        Layout trial;
        for (long size26 = nominal - kShrinkStep26; size26 >= half; size26 -= kShrinkStep26) {
            at(size26, trial);
            if (trial.fits) {
                out = std::move(trial);
                return true;
            }
        }
        long lo = smallest, hi = half;  // hi does not fit
        Layout best;
        at(lo, best);
        if (!best.fits) return true;  // too much for the box at any size: cut, as CLIP would
        while (hi - lo > kShrinkStep26) {
            const long mid = lo + std::max(kShrinkStep26, (hi - lo) / 2 / kShrinkStep26 * kShrinkStep26);
            at(mid, trial);
            if (trial.fits) {
                lo = mid;
                best = std::move(trial);
            } else {
                hi = mid;
            }
        }
        out = std::move(best);
        return true;
    }
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {}
FontLibrary::~FontLibrary() = default;

FontLibrary* FontLibrary::getInstance() {
    return &engine().fonts.get();
}

void FontLibrary::setFallbackChain(const std::string& fontName, std::vector<std::string> files) {
    impl_->recent.reset();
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
    TextLayout out;
    const Layout* laid = impl_->layout(utf8, style);
    if (!laid) return out;
    const Layout& l = *laid;
    out.size = l.size;
    out.lineCount = int(l.lines.size());
    out.fontSize = float(l.size26) / 64.f;
    out.textSize = Size(l.textWidth, l.textHeight);
    out.fits = l.fits;
    return out;
}

std::vector<TextLine> FontLibrary::lines(const std::string& utf8, const TextStyle& style) {
    std::vector<TextLine> out;
    const Layout* laid = impl_->layout(utf8, style);
    if (!laid) return out;
    const Layout& l = *laid;
    for (const Line& line : l.lines) {
        TextLine t;
        t.begin = line.begin;
        t.end = line.end;
        t.width = line.width;
        for (const Placed& g : line.glyphs)
            t.glyphs.push_back(
                TextGlyph{g.cluster, g.glyph, impl_->faces[size_t(g.face)].path, g.x, g.y, g.advance});
        out.push_back(std::move(t));
    }
    return out;
}

Texture* FontLibrary::render(const std::string& utf8, const TextStyle& style) {
    const Layout* laid = impl_->layout(utf8, style);
    if (!laid) return nullptr;
    const Layout& l = *laid;
    const int w = std::min(kMaxTextureSide, int(std::ceil(l.size.width)));
    const int h = std::min(kMaxTextureSide, int(std::ceil(l.size.height)));
    if (w <= 0 || h <= 0) return nullptr;
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;

    // Text block placement inside the picture (y down from the top row); what falls outside is cut.
    float top = 0;
    if (style.vAlign == TextVAlignment::CENTER) top = (float(h) - l.textHeight) * 0.5f;
    if (style.vAlign == TextVAlignment::BOTTOM) top = float(h) - l.textHeight;

    for (size_t li = 0; li < l.lines.size(); ++li) {
        const Line& line = l.lines[li];
        float x = 0;
        if (style.hAlign == TextHAlignment::CENTER) x = (float(w) - line.width) * 0.5f;
        if (style.hAlign == TextHAlignment::RIGHT) x = float(w) - line.width;
        const float baseline = top + float(li) * (l.lineHeight + l.lineSpacing) + l.ascent;
        for (const Placed& p : line.glyphs) {
            const Glyph& g = impl_->glyph(p.face, p.glyph, l.size26);
            const int ox = int(std::lround(x + p.x)) + g.left;
            const int oy = int(std::lround(baseline - p.y)) - g.top;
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
    }
    return Texture::createFromRGBA(w, h, std::move(rgba), "text");
}

}  // namespace eng
