/*
 * Checks text from measuring up to drawing: FontLibrary lays out and renders a string, Label turns
 * the result into a node, and LabelAtlas draws characters from an image strip. The tests mostly
 * compare measurements with each other rather than with fixed pixel counts, so they do not depend
 * on one font's exact metrics. ink() finds where pixels really were drawn, which the layout size
 * alone cannot show. The drawing tests record vertices on a headless device.
 */
#include <algorithm>

#include "MediaTest.h"
#include "engine/backend/Backend.h"
#include "engine/core/Label.h"
#include "engine/headless/HeadlessDevices.h"

namespace {

using eng::FontLibrary;
using eng::Label;
using eng::Size;
using eng::TextHAlignment;
using eng::TextLayout;
using eng::TextStyle;
using eng::TextVAlignment;

class Text : public mediatest::MediaTest {
protected:
    // The default Size() means no box: the text then has its natural width and breaks only where
    // the string has line breaks.
    static TextStyle style(float size = 20.f, Size box = Size()) {
        TextStyle s;
        s.fontName = "Helvetica";
        s.fontSize = size;
        s.dimensions = box;
        return s;
    }
    static TextLayout measure(const std::string& text, const TextStyle& s = style()) {
        return FontLibrary::getInstance()->measure(text, s);
    }
    /// Bounds of the drawn pixels (alpha > 0) of a rendered text: left, top, right, bottom.
    struct Ink {
        // -1 means that no pixel was drawn; tests use left >= 0 as proof that something is
        // visible.
        int left = -1, top = -1, right = -1, bottom = -1;
        int w = 0, h = 0;
        std::vector<uint8_t> px;
    };
    static Ink ink(const std::string& text, const TextStyle& s) {
        Ink out;
        eng::Texture* t = FontLibrary::getInstance()->render(text, s);
        // An empty text renders to no texture, and the result then keeps its -1 bounds and zero
        // size.
        if (!t) return out;
        out.w = t->getPixelsWide();
        out.h = t->getPixelsHigh();
        out.px = t->getRGBA();
        for (int y = 0; y < out.h; ++y)
            for (int x = 0; x < out.w; ++x) {
                // Four bytes a pixel, row after row, with alpha last: in an image 10 wide, the
                // pixel x = 2, y = 1 has its alpha at (10 + 2) * 4 + 3 = 51.
                if (out.px[(size_t(y) * size_t(out.w) + size_t(x)) * 4 + 3] == 0) continue;
                // Any later row may reach further left, so left is compared each time; rows are
                // visited from the top, so the first one with ink settles top.
                if (out.left < 0 || x < out.left) out.left = x;
                if (out.top < 0) out.top = y;
                out.right = std::max(out.right, x);
                out.bottom = std::max(out.bottom, y);
            }
        return out;
    }
};

TEST_F(Text, WidthGrowsWithTextAndSize) {
    const TextLayout a = measure("A"), ab = measure("AB"), abc = measure("ABC");
    EXPECT_GT(a.size.width, 0.f);
    EXPECT_LT(a.size.width, ab.size.width);
    EXPECT_LT(ab.size.width, abc.size.width);
    // The height comes from the font's line and not from the characters, so it is the same for any
    // one-line text of this font and size.
    EXPECT_EQ(a.size.height, abc.size.height);
    EXPECT_GE(a.size.height, 20.f) << "a line is at least the font size high";
    EXPECT_LE(a.size.height, 30.f);
    EXPECT_EQ(a.lineCount, 1);
    const float doubled = measure("Score 1234", style(40)).size.width;
    // Twice the font size gives about twice the width; the tolerance leaves room for rounding of
    // the glyph widths.
    EXPECT_NEAR(doubled / measure("Score 1234", style(20)).size.width, 2.f, 0.1f);
    EXPECT_EQ(measure("").size, Size());
    EXPECT_EQ(measure("").lineCount, 0);
}

TEST_F(Text, LineBreaksLineSpacingAndLetterSpacing) {
    const float line = measure("A").size.height;
    struct Case {
        std::string text;
        int lines;
    };
    // Each break starts a new line even when nothing follows, so "A\n" has two lines and "A\n\nB"
    // three; CR LF counts as one break.
    const Case cases[] = {{"AB\nC", 2}, {"A\n\nB", 3}, {"A\n", 2}, {"A\r\nB", 2}};
    for (const Case& c : cases) {
        TextLayout l = measure(c.text);
        EXPECT_EQ(l.lineCount, c.lines) << c.text;
        EXPECT_FLOAT_EQ(l.size.height, line * float(c.lines)) << c.text;
    }
    EXPECT_FLOAT_EQ(measure("AB\nC").size.width, measure("AB").size.width) << "the widest line";

    TextStyle spaced = style();
    spaced.lineSpacing = 8;
    // Three lines have two gaps, so a spacing of 8 adds 16 and none is added after the last line.
    EXPECT_FLOAT_EQ(measure("A\nB\nC", spaced).size.height, 3 * line + 2 * 8);
    spaced.letterSpacing = 3;
    EXPECT_FLOAT_EQ(measure("ABCD", spaced).size.width, measure("ABCD").size.width + 3 * 3)
        << "spacing goes between characters";
}

TEST_F(Text, WordsWrapInsideTheBox) {
    const std::string text = "one two three four five six seven";
    const float full = measure(text).size.width;
    const float box = 90;
    // A guard on the test itself: with a text narrower than two boxes, the expectation of three
    // lines below would not hold.
    ASSERT_GT(full, 2 * box);
    // A zero height leaves the box open downwards, so the height follows from the number of
    // wrapped lines.
    TextLayout wrapped = measure(text, style(20, Size(box, 0)));
    // The reported width is that of the box, not that of the widest wrapped line, so an aligned
    // label keeps its place as its text changes.
    EXPECT_EQ(wrapped.size.width, box);
    EXPECT_GE(wrapped.lineCount, 3);
    EXPECT_FLOAT_EQ(wrapped.size.height, float(wrapped.lineCount) * measure("A").size.height);
    // No line is wider than the box: the drawn pixels stay inside it.
    Ink drawn = ink(text, style(20, Size(box, 0)));
    EXPECT_LE(drawn.right, int(box));

    // A word longer than the box is cut into pieces rather than overflowing it.
    EXPECT_GE(measure("WWWWWWWWWWWWWWWW", style(20, Size(40, 0))).lineCount, 4);
    // Han and kana wrap between any two characters.
    EXPECT_GE(measure("\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\xE6\x97\xA5\xE6\x9C\xAC",
                      style(20, Size(45, 0)))
                  .lineCount,
              3);
}

TEST_F(Text, BoxHeightCutsTheText) {
    const TextStyle boxed = style(20, Size(100, 30));
    TextLayout l = measure("one\ntwo\nthree\nfour", boxed);
    EXPECT_EQ(l.size, Size(100, 30));
    // All four lines are counted although the box is 30 high and each line takes at least 20; the
    // cut affects the picture and not the count.
    EXPECT_EQ(l.lineCount, 4);
    Ink drawn = ink("one\ntwo\nthree\nfour", boxed);
    EXPECT_EQ(drawn.w, 100);
    EXPECT_EQ(drawn.h, 30);
}

// Every script of the game's languages is drawn with a font that has it: different characters give
// different pictures (a missing glyph would draw the same empty box for all of them).
TEST_F(Text, EveryScriptOfTheGameMeasuresAndDraws) {
    struct Case {
        const char* script;
        std::string a, b;
        const char* fontFile;  // the font that must draw it, whatever the font name asked for
    };
    const Case cases[] = {
        {"Korean", "\xEA\xB0\x80", "\xEB\x82\x98", "fonts/NanumGothic.ttf"},              // 가 나
        {"Japanese", "\xE3\x81\x82", "\xE3\x82\xAB", "fonts/DroidSansFallbackFull.ttf"},  // あ カ
        {"Chinese", "\xE4\xB8\xAD", "\xE6\x96\x87", "fonts/DroidSansFallbackFull.ttf"},   // 中 文
        {"Thai", "\xE0\xB8\x81", "\xE0\xB8\x82", "fonts/Garuda.ttf"},                     // ก ข
        {"Hindi", "\xE0\xA4\x95", "\xE0\xA4\x96", "fonts/Lohit-Devanagari.ttf"},          // क ख
        {"Russian", "\xD0\x96", "\xD0\xAF", "fonts/DejaVuSans.ttf"},                      // Ж Я
        {"Greek", "\xCE\xA9", "\xCE\xA3", "fonts/DejaVuSans.ttf"},                        // Ω Σ
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The text starts and ends with the same character around a different one, so both take
        // part in the width that is compared.
        const std::string text = c.a + c.b + c.a;
        TextLayout l = measure(text);
        EXPECT_GT(l.size.width, 0.f);
        EXPECT_GT(l.size.height, 0.f);
        // The chain named "only" is set anew on each pass and holds a single font. If the default
        // chain gives the same width, it chose that font for these characters.
        FontLibrary::getInstance()->setFallbackChain("only", {c.fontFile});
        TextStyle only = style();
        only.fontName = "only";
        EXPECT_FLOAT_EQ(l.size.width, measure(text, only).size.width);
        Ink a = ink(c.a, style()), b = ink(c.b, style());
        EXPECT_GE(a.left, 0) << "something is drawn";
        // Whole pixel buffers are compared, so a difference in size or in any pixel is enough.
        EXPECT_NE(a.px, b.px);
    }
}

TEST_F(Text, AlignmentPlacesTheTextInItsBox) {
    TextStyle s = style(20, Size(120, 80));
    // Starting at -1 lets the first position pass the strict comparison even at 0; each later
    // alignment must then lie further right, or further down.
    int lastLeft = -1, lastTop = -1;
    for (TextHAlignment h : {TextHAlignment::LEFT, TextHAlignment::CENTER, TextHAlignment::RIGHT}) {
        s.hAlign = h;
        Ink i = ink("Hi", s);
        EXPECT_GT(i.left, lastLeft);
        lastLeft = i.left;
    }
    // The left edge of the ink is tested, so the 30 pixels allow for the width of "Hi" itself.
    EXPECT_GE(lastLeft, 120 - 30) << "right-aligned text ends near the right edge";
    for (TextVAlignment v : {TextVAlignment::TOP, TextVAlignment::CENTER, TextVAlignment::BOTTOM}) {
        s.vAlign = v;
        Ink i = ink("Hi", s);
        EXPECT_GT(i.top, lastTop);
        lastTop = i.top;
    }
    EXPECT_GE(lastTop, 80 - 30);
}

TEST_F(Text, OddInputNeverBreaksTheLayout) {
    // Lengths are given where the bytes would be cut at a NUL. The third entry is a three-byte
    // character that lacks its last byte.
    const std::string odd[] = {std::string("\xFF\xFE", 2), std::string("a\0b", 3), "\xE0\xA4", "\t\x01\x7F",
                               "\xEE\x80\x80"};  // private use: no font has it
    for (const std::string& s : odd) {
        TextLayout l = measure(s);
        EXPECT_EQ(l.lineCount, 1);
        EXPECT_GE(l.size.width, 0.f);
    }
    EXPECT_GT(measure(std::string("\xFF")).size.width, 0.f) << "a bad byte shows as a replacement character";
    // A zero font size and a spacing far below the glyph widths would make the natural width
    // negative or empty; the layout must still report a line.
    TextStyle weird = style(0);
    weird.letterSpacing = -1000;
    EXPECT_GE(measure("abc", weird).lineCount, 1);
    EXPECT_EQ(FontLibrary::getInstance()->render("", style()), nullptr);
}

class Labels : public Text {};

TEST_F(Labels, ContentSizeFollowsTextAndStyle) {
    // The label asks for Arial while style() names Helvetica, so the equal sizes below also
    // require both names to lead to the same metrics.
    Label* label = Label::createWithSystemFont("Score", "Arial", 24);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), measure("Score", style(24)).size);
    EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    const Size before = label->getContentSize();
    label->setString("Score 100");
    EXPECT_GT(label->getContentSize().width, before.width);
    label->setAdditionalKerning(2);
    // "Score 100" has nine characters and so eight gaps, which adds 16 at a kerning of 2.
    EXPECT_FLOAT_EQ(label->getContentSize().width, measure("Score 100", style(24)).size.width + 8 * 2);
    label->setDimensions(200, 50);
    EXPECT_EQ(label->getContentSize(), Size(200, 50));
    // While both box dimensions are set, the content size is the box, so a new font size must not
    // change it.
    label->setSystemFontSize(12);
    EXPECT_EQ(label->getContentSize(), Size(200, 50));
    // Zero dimensions remove the box again; the size then follows the text, with the font size 12
    // and the kerning 2 that were set before.
    label->setDimensions(0, 0);
    TextStyle now = style(12);
    now.letterSpacing = 2;
    EXPECT_EQ(label->getContentSize(), measure("Score 100", now).size);

    // An empty font name is accepted and stands for a default font, unlike a named font whose
    // files cannot be loaded.
    Label* system = Label::createWithSystemFont("x\ny", "", 10);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getLineCount(), 2);
}

TEST_F(Labels, NoLoadableFontNoLabel) {
    // A chain in which no file loads gives no label at all, so callers have to expect a null
    // result; other font names keep working.
    FontLibrary::getInstance()->setFallbackChain("Nowhere", {"fonts/none.ttf", "/nonexistent/x.ttf"});
    EXPECT_EQ(Label::createWithSystemFont("x", "Nowhere", 20), nullptr);
    EXPECT_FALSE(FontLibrary::getInstance()->hasFont("Nowhere"));
    EXPECT_TRUE(FontLibrary::getInstance()->hasFont("Helvetica"));
}

TEST_F(Labels, DrawsOneQuadColouredByTextColourAndOpacity) {
    eng::headless::HeadlessRenderDevice device;
    // Recording has to be on before drawing, or there would be no vertices to read back.
    device.setRecordVertices(true);
    Label* label = Label::createWithSystemFont("Go", "Helvetica", 20);
    ASSERT_NE(label, nullptr);
    label->setTextColor(eng::Color4B(0, 0, 0, 255));
    label->setOpacity(128);
    {
        eng::DrawContext ctx(&device);
        label->draw(ctx, eng::Affine::identity());
        EXPECT_EQ(ctx.quadCount(), 1u);
        // One quad is two triangles of three vertices each, sharing no vertices.
        ASSERT_EQ(device.vertices().size(), 6u);
        // The opacity scales the alpha of the text colour: 255 * 128 / 255 = 128, with the colour
        // itself unchanged.
        EXPECT_EQ(device.vertices()[0].color, eng::Color4B(0, 0, 0, 128));
        EXPECT_EQ(device.currentFrame().textured, 0u) << "headless draws no text pixels";
    }
    // The same label now draws with its texture, so whether text is rendered is decided at drawing
    // time from what the device wants.
    device.setWantsPixels(true);
    {
        eng::DrawContext ctx(&device);
        label->draw(ctx, eng::Affine::identity());
        EXPECT_EQ(device.currentFrame().textured, 1u);
    }
    label->setString("");
    eng::DrawContext ctx(&device);
    label->draw(ctx, eng::Affine::identity());
    EXPECT_EQ(ctx.quadCount(), 0u);
}

TEST_F(Labels, DigitAtlasCellsAndSize) {
    // 4 x 2 cells of 5 x 6: characters '0'..'7'.
    writePng("digits.png", 20, 12);
    // The image of 20 x 12 divides into four columns and two rows, and '0' is the character of the
    // first cell.
    eng::LabelAtlas* atlas = eng::LabelAtlas::create("1207", "digits.png", 5, 6, '0');
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getContentSize(), Size(20, 6));
    atlas->setString("91x25");
    // Five characters of 5 pixels each make 25, so a character that cannot be drawn leaves a gap
    // and the later ones keep their places.
    EXPECT_EQ(atlas->getContentSize(), Size(25, 6)) << "characters outside the strip still take a cell";

    eng::headless::HeadlessRenderDevice device;
    device.setRecordVertices(true);
    eng::DrawContext ctx(&device);
    atlas->draw(ctx, eng::Affine::identity());
    EXPECT_EQ(ctx.quadCount(), 3u) << "'9' and 'x' draw nothing";
    // '5' is cell 5: column 1, row 1; it is the fifth character, at x = 20.
    const eng::Vertex* five = &device.vertices()[12];
    // Vertex 12 opens the third quad, after '1' and '2' with six vertices each. Its x is 4 * 5 =
    // 20, since four characters stand before it. In the texture, column 1 starts at pixel 5 of 20,
    // and row 1 ends at pixel 12 of 12, so v grows downwards in the image.
    EXPECT_FLOAT_EQ(five[0].x, 20.f);
    EXPECT_FLOAT_EQ(five[0].u, 5.f / 20.f);
    EXPECT_FLOAT_EQ(five[0].v, 12.f / 12.f) << "bottom-left corner samples the cell's bottom row";

    EXPECT_EQ(eng::LabelAtlas::create("1", "missing.png", 5, 6, '0'), nullptr);
    // A cell width of zero would leave no way to divide the image into columns, so creation is
    // refused just as for a missing image.
    EXPECT_EQ(eng::LabelAtlas::create("1", "digits.png", 0, 6, '0'), nullptr);
}

}  // namespace
