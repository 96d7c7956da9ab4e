/*
 * Draws text in two ways: Label has FontLibrary measure a string in a style and render it to a
 * picture, while LabelAtlas cuts fixed-size cells out of one texture. In Label, setters that can
 * change the measured size go through relayout, which renews the content size and drops the
 * picture; a new one is made in the next draw that needs pixels. LabelAtlas keeps the texture from
 * its init and finds the cell for each byte while drawing. Both tint their quads with the node's
 * displayed colour and opacity.
 */
#include "engine/core/Label.h"

#include <algorithm>
#include <cmath>

#include "Create.h"
#include "engine/backend/Backend.h"
#include "engine/media/Texture.h"

namespace eng {

namespace {

// Multiplies two channels as fractions of 255. The 127 rounds to nearest, so 255 leaves the other
// value unchanged, and 200 with 128 gives 25727 / 255 = 100.
uint8_t mul255(uint8_t a, uint8_t b) {
    return uint8_t((unsigned(a) * unsigned(b) + 127) / 255);
}

void localCorners(const Affine& m, float w, float h, Vec2 out[4]) {
    out[0] = m.apply(Vec2(0, 0));
    out[1] = m.apply(Vec2(w, 0));
    out[2] = m.apply(Vec2(w, h));
    out[3] = m.apply(Vec2(0, h));
}

}  // namespace

// ---- Label --------------------------------------------------------------------------------------

Label::~Label() = default;

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    TextStyle style;
    style.fontName = fontName;
    style.fontSize = fontSize;
    style.dimensions = dimensions;
    style.hAlign = hAlign;
    style.vAlign = vAlign;
    auto* label = new Label();
    return finishCreate(label, label->initWithStyle(text, style));
}

// The file name goes the way of a font name: FontLibrary must know a font by that very string, or
// the init fails.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    return createWithSystemFont(text, fontFile, fontSize, dimensions, hAlign, vAlign);
}

bool Label::initWithStyle(const std::string& text, const TextStyle& style) {
    if (!Node::init()) return false;
    if (!FontLibrary::getInstance()->hasFont(style.fontName)) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    text_ = text;
    style_ = style;
    relayout();
    return true;
}

void Label::relayout() {
    layout_ = FontLibrary::getInstance()->measure(text_, style_);
    rendered_ = nullptr;
    lookChanged();
    Node::setContentSize(layout_.size);
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

// The picture stays valid, since this colour is multiplied in at draw time.
void Label::setTextColor(Color4B c) {
    if (c == textColor_) return;
    textColor_ = c;
    lookChanged();
}

void Label::setDimensions(float width, float height) {
    style_.dimensions = Size(std::max(0.f, width), std::max(0.f, height));
    relayout();
}

// Measures nothing: the content size stays, and only the picture is dropped, to be rendered with
// the new alignment.
void Label::setAlignment(TextHAlignment h) {
    style_.hAlign = h;
    rendered_ = nullptr;
    lookChanged();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    style_.hAlign = h;
    style_.vAlign = v;
    rendered_ = nullptr;
    lookChanged();
}

void Label::setLineSpacing(float spacing) {
    style_.lineSpacing = spacing;
    relayout();
}

void Label::setAdditionalKerning(float spacing) {
    style_.letterSpacing = spacing;
    relayout();
}

void Label::setSystemFontSize(float size) {
    style_.fontSize = size;
    relayout();
}

void Label::setOverflow(TextOverflow overflow) {
    style_.overflow = overflow;
    relayout();
}

void Label::setBalanced(bool balanced) {
    style_.balanced = balanced;
    relayout();
}

void Label::draw(DrawContext& ctx, const Affine& nodeToWorld) {
    const Size cs = getContentSize();
    if (text_.empty() || cs.width <= 0 || cs.height <= 0) return;
    // A device that never shows pixels (headless) is only told that a text quad was drawn.
    RenderDevice* device = ctx.device();
    const bool wantPixels = device && device->wantsPixels();
    if (wantPixels && !rendered_) rendered_.reset(FontLibrary::getInstance()->render(text_, style_));
    Texture* texture = wantPixels ? rendered_.get() : nullptr;
    // After a failed render rendered_ is still null, so the next draw tries again.
    if (wantPixels && !texture) return;

    const Color3B node = getDisplayedColor();
    const Color4B color(mul255(textColor_.r, node.r), mul255(textColor_.g, node.g),
                        mul255(textColor_.b, node.b), mul255(textColor_.a, getDisplayedOpacity()));
    // The picture is a whole number of pixels; it is drawn at that size from the label's corner.
    const float w = texture ? float(texture->getPixelsWide()) : cs.width;
    const float h = texture ? float(texture->getPixelsHigh()) : cs.height;
    Vec2 corners[4];
    // The shift lines up the top edges: with a content height of 20.4 and a picture 21 high it is
    // -0.6, and the excess hangs below the label's bottom edge.
    localCorners(nodeToWorld * Affine{1, 0, 0, 1, 0, cs.height - h}, w, h, corners);
    ctx.drawQuad(texture, corners, Rect(0, 0, 1, 1), color);
}

// ---- LabelAtlas ---------------------------------------------------------------------------------

LabelAtlas::~LabelAtlas() = default;

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startChar) {
    auto* atlas = new LabelAtlas();
    return finishCreate(atlas, atlas->initWithString(text, charMapFile, itemWidth, itemHeight, startChar));
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startChar) {
    if (!Node::init()) return false;
    // draw divides by both sizes, so zero must not get past here.
    if (itemWidth <= 0 || itemHeight <= 0) return false;
    Texture* t = TextureCache::getInstance()->addImage(charMapFile);
    if (!t) return false;
    texture_.reset(t);
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    startChar_ = startChar;
    text_.clear();
    setContentSize(Size(0, float(itemHeight_)));
    // Comes after the cell size is stored, because the content width is worked out from
    // itemWidth_.
    setString(text);
    return true;
}

// The width counts bytes, not characters: a two-byte UTF-8 character takes up two cells.
void LabelAtlas::setString(const std::string& text) {
    if (text != text_) lookChanged();
    text_ = text;
    setContentSize(Size(float(itemWidth_) * float(text_.size()), float(itemHeight_)));
}

void LabelAtlas::draw(DrawContext& ctx, const Affine& nodeToWorld) {
    if (!texture_ || text_.empty()) return;
    const int texW = texture_->getPixelsWide(), texH = texture_->getPixelsHigh();
    // Whole cells only: a texture 100 wide with cells of 16 has 6 columns, and its last 4 pixels
    // are not used.
    const int columns = texW / itemWidth_, rows = texH / itemHeight_;
    if (columns <= 0 || rows <= 0) return;
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    for (size_t i = 0; i < text_.size(); ++i) {
        // Read as unsigned, a byte above 127 does not turn negative where char is signed. With
        // startChar_ 48, byte 54 is cell 6; in a texture of 4 columns that is column 2, row 1.
        const int cell = int(static_cast<unsigned char>(text_[i])) - startChar_;
        // A byte without a cell draws nothing but leaves a gap, since x comes from i.
        if (cell < 0 || cell >= columns * rows) continue;
        const int col = cell % columns, row = cell / columns;
        const Rect uv(float(col * itemWidth_) / float(texW), float(row * itemHeight_) / float(texH),
                      float(itemWidth_) / float(texW), float(itemHeight_) / float(texH));
        Vec2 corners[4];
        localCorners(nodeToWorld * Affine{1, 0, 0, 1, float(i) * float(itemWidth_), 0}, float(itemWidth_),
                     float(itemHeight_), corners);
        ctx.drawQuad(texture_.get(), corners, uv, color);
    }
}

}  // namespace eng
