// How texts are shaped and broken into lines: the glyph clusters of each script as a reader expects
// them, the places a line may end in each language, and long texts fitted into their box.
#include <algorithm>
#include <string>
#include <vector>

#include "MediaTest.h"
#include "engine/core/Label.h"

namespace {

using eng::FontLibrary;
using eng::Size;
using eng::TextLine;
using eng::TextOverflow;
using eng::TextStyle;

class TextLayout : public mediatest::MediaTest {
protected:
    static TextStyle style(float size = 24.f, float width = 0.f) {
        TextStyle s;
        s.fontName = "Helvetica";
        s.fontSize = size;
        s.dimensions = Size(width, 0);
        return s;
    }
    static std::vector<TextLine> lines(const std::string& text, const TextStyle& s = style()) {
        return FontLibrary::getInstance()->lines(text, s);
    }
    static float width(const std::string& text, const TextStyle& s = style()) {
        return FontLibrary::getInstance()->measure(text, s).size.width;
    }
    /// The text of each cluster of a one-line text, in drawing order.
    static std::vector<std::string> clusters(const std::string& text, const TextLine& line) {
        std::vector<size_t> starts;
        for (const eng::TextGlyph& g : line.glyphs)
            if (starts.empty() || starts.back() != g.cluster) starts.push_back(g.cluster);
        std::vector<size_t> sorted = starts;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::string> out;
        for (size_t start : starts) {
            const auto next = std::upper_bound(sorted.begin(), sorted.end(), start);
            const size_t end = next == sorted.end() ? line.end : *next;
            out.push_back(text.substr(start, end - start));
        }
        return out;
    }
};

// The shaper joins what the script writes as one: a conjunct's half form instead of a visible
// virama, the vowel sign I before its consonant, Thai marks on their letter, Vietnamese accents
// stacked on one letter whether the text has them precomposed or not.
TEST_F(TextLayout, ShapingFormsTheClustersOfEachScript) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> clusters;  // in drawing order
        size_t glyphs;
    };
    const Case cases[] = {
        {"Devanagari conjunct: half form, no virama of its own",
         "\u0915\u094D\u092F\u093E",  // क्या
         {"\u0915\u094D", "\u092F\u093E"},
         3},
        {"Devanagari half form asked for by a joiner",
         "\u0915\u094D\u200D\u0937",  // क्‍ष
         {"\u0915\u094D\u200D", "\u0937"},
         3},
        {"Devanagari vowel sign I with its consonant", "\u0915\u093F", {"\u0915\u093F"}, 2},  // कि
        {"Devanagari vowel sign I before a whole conjunct",
         "\u0915\u094D\u0924\u093F",  // क्ति
         {"\u0915\u094D\u0924\u093F"},
         2},
        {"Thai vowel and tone mark on one letter",
         "\u0E02\u0E36\u0E49\u0E19",  // ขึ้น
         {"\u0E02\u0E36\u0E49", "\u0E19"},
         4},
        {"Thai word",
         "\u0E2A\u0E23\u0E49\u0E32\u0E07",  // สร้าง
         {"\u0E2A", "\u0E23\u0E49", "\u0E32", "\u0E07"},
         5},
        {"Vietnamese o with circumflex and acute, decomposed", "o\u0302\u0301", {"o\u0302\u0301"}, 1},
        {"Vietnamese e with dot below and circumflex, decomposed", "e\u0323\u0302", {"e\u0323\u0302"}, 1},
        {"Latin letters", "Bat", {"B", "a", "t"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TextLine> l = lines(c.text);
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(clusters(c.text, l[0]), c.clusters);
        EXPECT_EQ(l[0].glyphs.size(), c.glyphs);
    }

    // The vowel sign I is drawn first: the leftmost glyph is the sign's own.
    const unsigned signI = lines("\u093F")[0].glyphs.at(0).glyph;
    for (const std::string& text : {std::string("\u0915\u093F"), std::string("\u0915\u094D\u0924\u093F")}) {
        const TextLine line = lines(text)[0];
        EXPECT_EQ(line.glyphs.at(0).glyph, signI) << text;
        EXPECT_LT(line.glyphs[0].x, line.glyphs[1].x) << text;
    }
    // A decomposed Vietnamese letter is the precomposed one.
    EXPECT_EQ(lines("o\u0302\u0301")[0].glyphs[0].glyph, lines("\u1ED1")[0].glyphs[0].glyph);
    EXPECT_EQ(lines("e\u0323\u0302")[0].glyphs[0].glyph, lines("\u1EC7")[0].glyphs[0].glyph);
    // Thai marks take no room and sit over their letter.
    const TextLine khue = lines("\u0E02\u0E36\u0E49\u0E19")[0];
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(khue.glyphs[i].advance, 0.f);
        EXPECT_GE(khue.glyphs[i].x, khue.glyphs[0].x);
        EXPECT_LE(khue.glyphs[i].x, khue.glyphs[0].x + khue.glyphs[0].advance + 0.01f);
    }
    // Each script is drawn by its own font.
    EXPECT_NE(lines("\u0915")[0].glyphs[0].fontFile.find("Lohit-Devanagari"), std::string::npos);
    EXPECT_NE(lines("\u0E02")[0].glyphs[0].fontFile.find("Garuda"), std::string::npos);
}

TEST_F(TextLayout, KerningAndLigatures) {
    for (const char* pair : {"AV", "To", "Ty"}) {
        const std::string p = pair;
        EXPECT_LT(width(p), width(p.substr(0, 1)) + width(p.substr(1)) - 0.5f) << pair << " is kerned";
    }
    // "fi" is one ligature; with letter spacing its letters stand apart, spaced like any others.
    EXPECT_EQ(lines("fi")[0].glyphs.size(), 1u);
    TextStyle spaced = style();
    spaced.letterSpacing = 3;
    const TextLine apart = lines("fi", spaced)[0];
    ASSERT_EQ(apart.glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(apart.width, width("f") + width("i") + 3);
}

// Letter spacing goes between letters that stand apart, never inside a Thai or Devanagari word
// (their letters join; the Devanagari headline would break), and around the spaces between words.
TEST_F(TextLayout, LetterSpacingNeverSplitsAJoinedWord) {
    struct Case {
        const char* text;
        int gaps;  // where the spacing goes
    };
    const Case cases[] = {
        {"abcd", 3}, {"हम आपके", 2}, {"रेटिंग दें", 2}, {"สนุก และ", 2}, {"ให้คะแนน", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextStyle spaced = style();
        spaced.letterSpacing = 3;
        EXPECT_NEAR(width(c.text, spaced) - width(c.text), 3.f * float(c.gaps), 0.01f);
    }
}

// Punctuation is drawn by the font of the sentence around it, when that font has it: a question
// mark in Korean or Hindi matches its letters, one in English stays in the Latin font.
TEST_F(TextLayout, PunctuationTakesTheFontOfTheScriptAroundIt) {
    struct Case {
        std::string text;
        std::string mark;    // the punctuation
        std::string letter;  // a letter whose font it takes
    };
    const Case cases[] = {
        {"게임을 포기하시겠습니까?", "?", "까"},
        {"재미있으셨나요 ?", "?", "요"},
        {"क्या आपको गेम पसंद आया?", "?", "आ"},
        {"Did you enjoy the game?", "?", "e"},
        {"(필수)입니다", "(", "필"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TextLine line = lines(c.text)[0];
        auto fontAt = [&](size_t byte) {
            for (const eng::TextGlyph& g : line.glyphs)
                if (g.cluster == byte) return g.fontFile;
            return std::string("(none)");
        };
        EXPECT_EQ(fontAt(c.text.rfind(c.mark)), fontAt(c.text.find(c.letter)));
    }
}

// An ellipsis in Chinese or Japanese sits in the middle of the line, as CJK writes it, even where
// the CJK font has none and the Latin font's baseline dots draw it; in English it stays on the
// baseline.
TEST_F(TextLayout, AnEllipsisInChineseOrJapaneseSitsMidLine) {
    struct Case {
        std::string text;
        bool raised;
    };
    const Case cases[] = {
        {"正在处理，请稍候……", true}, {"しばらくお待ちください…", true}, {"Please wait…", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TextLine line = lines(c.text)[0];
        const size_t dots = c.text.find("…");
        float rise = -1;
        for (const eng::TextGlyph& g : line.glyphs)
            if (g.cluster == dots) rise = g.y;
        if (c.raised)
            EXPECT_GT(rise, 24 * 0.2f);
        else
            EXPECT_FLOAT_EQ(rise, 0.f);
    }
}

// Balanced, a wrapped paragraph keeps as many lines as the box needs but breaks them at the
// narrowest width that needs no more, so no word is left alone on its last line.
TEST_F(TextLayout, BalancedLinesComeOutEven) {
    for (const std::string text : {"Sentimos muito por decepcionar você.",
                                   "We will try harder to bring you more fun and exciting games!",
                                   "Нам жаль, что мы вас разочаровали."}) {
        SCOPED_TRACE(text);
        // A box just wide enough for all but the last word: unbalanced, that word stands alone.
        const float box = std::ceil(width(text.substr(0, text.rfind(' ')))) + 1;
        TextStyle plain = style(24, box), balanced = plain;
        balanced.balanced = true;
        const std::vector<TextLine> before = lines(text, plain), after = lines(text, balanced);
        ASSERT_EQ(before.size(), 2u);
        EXPECT_EQ(after.size(), before.size());
        float widest = 0;
        for (const TextLine& l : after) widest = std::max(widest, l.width);
        EXPECT_LE(widest, box);
        EXPECT_GE(after.back().width, widest * 0.5f);
        EXPECT_EQ(FontLibrary::getInstance()->measure(text, balanced).size.width, box)
            << "the box keeps its width";
    }
}

// Each case marks with "|" every place where a line of it may end; the text is laid out at every
// width from its widest word to its whole length, and each line must end at a marked place and be
// as long as the width allows.
TEST_F(TextLayout, LinesEndOnlyWhereTheLanguageAllows) {
    struct Case {
        const char* what;
        std::string marked;
    };
    const Case cases[] = {
        {"Thai between words", "เรา|จะ|พยายาม|มาก|ขึ้น|เพื่อ|สร้าง|เกม|ที่|สนุก|และ|น่า|ตื่น|เต้น|ยิ่ง|ขึ้น"},
        {"Japanese between its phrases (never before 。 or inside 「ゲーム」)",
         "ご|期待に|添えず|申し訳|ありません。|「ゲーム」|を|もっと|楽|しく"},
        {"Chinese: not before ， 。 or ！", "我|們|會|更|加|努|力，|為|您|帶|來|更|多|有|趣|的|遊|戲！"},
        {"French: no line starts with ? or ! (no-break space)",
         "Voulez-|vous |quitter |le |jeu\u202F? |Nous |sommes |ravis\u202F!"},
        {"English: not before ? or ! even after a space", "Are |you |ready ? |Go |now !"},
        {"Korean words stay whole", "더욱 |더 |재미있는 |게임이 |되도록 |노력하겠습니다."},
        {"a line with Hangul ends only after a space (not in Wi-Fi, before a particle or a unit)",
         "Wi-Fi를 |켜고 |(필수)입니다 |10초 |후에 |다시 |시도하세요."},
        {"Hindi between words", "हम |आपके |लिए |और |भी |मज़ेदार |गेम |लाएँगे।"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        std::vector<size_t> allowed;  // byte offsets where a line may end
        std::vector<std::string> words;
        std::string word;
        for (char ch : c.marked) {
            if (ch == '|') {
                allowed.push_back(text.size());
                words.push_back(word);
                word.clear();
                continue;
            }
            text += ch;
            word += ch;
        }
        allowed.push_back(text.size());
        words.push_back(word);
        float widest = 0;
        for (const std::string& w : words) widest = std::max(widest, width(w));
        const float whole = width(text);
        int broken = 0;
        for (float box = std::ceil(widest); box < whole; box += 7.f) {
            const std::vector<TextLine> l = lines(text, style(24, box));
            ASSERT_GE(l.size(), 2u) << box;
            broken += int(l.size()) - 1;
            for (size_t i = 0; i < l.size(); ++i) {
                const TextLine& line = l[i];
                EXPECT_LE(line.width, box + 0.01f) << box;
                // The line's end, with the spaces it hangs, is a marked place.
                size_t end = line.end;
                while (end < text.size() && text[end] == ' ') ++end;
                const auto at = std::find(allowed.begin(), allowed.end(), end);
                EXPECT_NE(at, allowed.end())
                    << "a line ends inside \"" << text.substr(line.begin, 40) << "\" at " << box;
                if (i + 1 == l.size() || at == allowed.end() || at + 1 == allowed.end()) continue;
                // The next piece would not have fitted on this line.
                std::string longer = text.substr(line.begin, *(at + 1) - line.begin);
                while (!longer.empty() && longer.back() == ' ') longer.pop_back();
                EXPECT_GT(width(longer), box) << "\"" << longer << "\" fits in " << box;
            }
        }
        EXPECT_GT(broken, 3);
    }
}

TEST_F(TextLayout, AWordWiderThanTheBoxIsCutBetweenWholeCharacters) {
    // Four times one word, in a box narrower than the word; a cut may fall only where one of its
    // characters (a letter with its marks) ends: byte offsets inside the word.
    struct Case {
        std::string word;
        std::vector<size_t> cuts;
    };
    const Case cases[] = {
        {"ขึ้น", {0, 9}},              // ขึ้ | น
        {"कमला", {0, 3, 6}},         // क | म | ला
        {"o\u0302\u0301x", {0, 5}},  // ố | x
    };
    for (const Case& c : cases) {
        const std::string text = c.word + c.word + c.word + c.word;
        const float box = width(c.word) * 0.8f;
        const std::vector<TextLine> l = lines(text, style(24, box));
        ASSERT_GT(l.size(), 4u) << text;
        for (const TextLine& line : l) {
            EXPECT_LE(line.width, box + 0.01f);
            const size_t inWord = line.begin % c.word.size();
            EXPECT_NE(std::find(c.cuts.begin(), c.cuts.end(), inWord), c.cuts.end())
                << "a cut inside a character of " << text << " at " << line.begin;
        }
        EXPECT_FALSE(FontLibrary::getInstance()->measure(text, style(24, box)).fits);
    }
    // A conjunct is one character: it is never cut, even where it is wider than the box.
    const std::vector<TextLine> conjuncts = lines("क्याक्या", style(24, 10));
    ASSERT_EQ(conjuncts.size(), 2u);
    EXPECT_EQ(conjuncts[0].end, 12u);
}

// SHRINK draws a text too big for its box at the largest size (in quarter pixels) at which it fits;
// CLIP keeps the size and cuts it.
TEST_F(TextLayout, ShrinkFitsALongTextIntoItsBox) {
    struct Case {
        const char* what;
        std::string text;
        Size box;
        bool shrinks;
    };
    const Case cases[] = {
        {"too many lines", "We will try harder to bring you more fun and exciting games!", Size(240, 80),
         true},
        {"a word too wide", "Mehrspielerpartie", Size(160, 100), true},
        {"Thai too tall", "เราจะพยายามมากขึ้นเพื่อสร้างเกมที่สนุก", Size(160, 70), true},
        {"fits already", "Rate", Size(200, 60), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextStyle s = style(24);
        s.dimensions = c.box;
        s.lineSpacing = 8;
        s.letterSpacing = 2;
        const eng::TextLayout clipped = FontLibrary::getInstance()->measure(c.text, s);
        EXPECT_EQ(clipped.fits, !c.shrinks);
        EXPECT_FLOAT_EQ(clipped.fontSize, 24.f);
        s.overflow = TextOverflow::SHRINK;
        const eng::TextLayout fitted = FontLibrary::getInstance()->measure(c.text, s);
        EXPECT_TRUE(fitted.fits);
        EXPECT_EQ(fitted.size, c.box);
        EXPECT_LE(fitted.textSize.width, c.box.width);
        EXPECT_LE(fitted.textSize.height, c.box.height);
        if (!c.shrinks) {
            EXPECT_FLOAT_EQ(fitted.fontSize, 24.f);
            continue;
        }
        EXPECT_LT(fitted.fontSize, 24.f);
        EXPECT_GE(fitted.fontSize, 12.f);
        // A quarter pixel larger, the spacings scaled alike, it does not fit.
        TextStyle larger = s;
        larger.overflow = TextOverflow::CLIP;
        larger.fontSize = fitted.fontSize + 0.25f;
        larger.lineSpacing = 8 * larger.fontSize / 24;
        larger.letterSpacing = 2 * larger.fontSize / 24;
        EXPECT_FALSE(FontLibrary::getInstance()->measure(c.text, larger).fits);
        // The picture is the box, the text drawn inside it.
        eng::Texture* t = FontLibrary::getInstance()->render(c.text, s);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelsWide(), int(c.box.width));
        EXPECT_EQ(t->getPixelsHigh(), int(c.box.height));
    }
    // A text that fits the box at no size is cut as CLIP cuts it.
    TextStyle tiny = style(24);
    tiny.dimensions = Size(30, 1);
    tiny.overflow = TextOverflow::SHRINK;
    const eng::TextLayout cut = FontLibrary::getInstance()->measure("No room at all", tiny);
    EXPECT_FALSE(cut.fits);
    EXPECT_FLOAT_EQ(cut.fontSize, 24.f);
    // No box: nothing to fit.
    TextStyle free = style(24);
    free.overflow = TextOverflow::SHRINK;
    EXPECT_FLOAT_EQ(FontLibrary::getInstance()->measure("One line", free).fontSize, 24.f);
}

TEST_F(TextLayout, ALabelShrinksItsTextWhenAskedTo) {
    eng::Label* label = eng::Label::createWithSystemFont("We will try harder to bring you more fun", "Arial",
                                                         24, Size(150, 60));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->getTextLayout().fits);
    label->setOverflow(TextOverflow::SHRINK);
    EXPECT_TRUE(label->getTextLayout().fits);
    EXPECT_LT(label->getTextLayout().fontSize, 24.f);
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 24.f) << "the style keeps its size";
    EXPECT_EQ(label->getContentSize(), Size(150, 60));
    label->setString("Rate");
    EXPECT_FLOAT_EQ(label->getTextLayout().fontSize, 24.f);
}

// The library keeps the last layout; a font chain changed for a name is used from the next call on.
TEST_F(TextLayout, AChangedFontChainTakesEffectAtOnce) {
    TextStyle s = style(24, 300);
    s.fontName = "Probe";
    FontLibrary::getInstance()->setFallbackChain("Probe", {"fonts/DejaVuSans.ttf"});
    const float regular = FontLibrary::getInstance()->measure("Wide enough text", s).textSize.width;
    FontLibrary::getInstance()->setFallbackChain("Probe", {"fonts/DejaVuSans-Bold.ttf"});
    const float bold = FontLibrary::getInstance()->measure("Wide enough text", s).textSize.width;
    EXPECT_GT(bold, regular + 5);
    EXPECT_NE(lines("Wide enough text", s)[0].glyphs[0].fontFile.find("Bold"), std::string::npos);
}

}  // namespace
