#pragma once
// Text labels (FreeType fonts) and digit-atlas labels (a strip of character cells).
#include <string>

#include "engine/core/Node.h"
#include "engine/media/Font.h"

namespace eng {

class Texture;

/// A text label. Content size is the measured size of the text with the current style (or the
/// box when dimensions are set). Anchor (0.5, 0.5).
class Label : public Node {
public:
    [[nodiscard]] static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                                     float fontSize, Size dimensions = Size(),
                                                     TextHAlignment hAlign = TextHAlignment::LEFT,
                                                     TextVAlignment vAlign = TextVAlignment::TOP);
    /// `fontFile`: an asset path of a .ttf/.otf file.
    [[nodiscard]] static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                              float fontSize, Size dimensions = Size(),
                                              TextHAlignment hAlign = TextHAlignment::LEFT,
                                              TextVAlignment vAlign = TextVAlignment::TOP);
    virtual bool initWithStyle(const std::string& text, const TextStyle& style);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const TextStyle& getStyle() const { return style_; }
    void setTextColor(Color4B c);
    Color4B getTextColor() const { return textColor_; }
    void setDimensions(float width, float height);
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setLineSpacing(float spacing);
    float getLineSpacing() const { return style_.lineSpacing; }
    void setAdditionalKerning(float spacing);
    float getAdditionalKerning() const { return style_.letterSpacing; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return style_.fontSize; }
    /// What a text larger than the box does (TextOverflow): cut, or drawn smaller until it fits.
    void setOverflow(TextOverflow overflow);
    /// Wrapped lines come out even (TextStyle::balanced).
    void setBalanced(bool balanced);
    int getLineCount() const { return layout_.lineCount; }
    /// The text as laid out: lines, the size it is drawn at, whether it fits the box.
    const TextLayout& getTextLayout() const { return layout_; }

    void draw(DrawContext& ctx, const Affine& nodeToWorld) override;

protected:
    Label() = default;
    ~Label() override;

private:
    void relayout();
    std::string text_;
    TextStyle style_;
    TextLayout layout_;
    Color4B textColor_{255, 255, 255, 255};
    RefPtr<Texture> rendered_;  // drawn lazily, dropped on change
};

/// Digits (or any characters) from a picture strip of equal cells: cell i shows the character
/// `startChar + i`, cells laid left to right, then top to bottom. Content size: cell width x
/// number of characters, cell height. Characters outside the strip draw nothing but take a cell.
class LabelAtlas : public Node {
public:
    [[nodiscard]] static LabelAtlas* create(const std::string& text, const std::string& charMapFile,
                                            int itemWidth, int itemHeight, int startChar);
    virtual bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startChar);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    Texture* getTexture() const { return texture_.get(); }
    int getItemWidth() const { return itemWidth_; }
    int getItemHeight() const { return itemHeight_; }

    void draw(DrawContext& ctx, const Affine& nodeToWorld) override;

protected:
    LabelAtlas() = default;
    ~LabelAtlas() override;

private:
    std::string text_;
    RefPtr<Texture> texture_;
    int itemWidth_ = 0, itemHeight_ = 0, startChar_ = 0;
};

}  // namespace eng
