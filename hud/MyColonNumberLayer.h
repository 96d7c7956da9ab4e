#pragma once
// A whole number drawn with digit pictures in groups of three from the right (1,234,567), the
// right edge on the layer's own origin: callers place the layer by the number's right end. In a
// survival match the HUD's counter is also where points are awarded (setScore).
#include <string>

#include "engine/Engine.h"
#include "hud/HudConstants.h"

class MyColonNumberLayer : public eng::Layer {
public:
    /// nullptr when the layer cannot be initialised.
    [[nodiscard]] static MyColonNumberLayer* createWithResultLayer(long value, const Counter::Strip& strip,
                                                                   float scale);
    bool initWithResultLayer(long value, const Counter::Strip& strip, float scale);

    /// Redraws the shown value.
    void updateAtlasValues();
    /// Adds `points` to the running survival score, floats "+points" above the number, reports the
    /// score achievement and shows the new total.
    void setScore(long points);
    void removePlusImg();
    /// The running survival score and the display back to 0.
    void resetScore();
    float getSizeWidth() const { return width_; }
    /// The width the number is drawn at, scale and separators included: it runs this far left of
    /// the layer's origin.
    float getDrawnWidth() const { return drawnWidth_; }
    /// The height the digits are drawn at, above the layer's origin.
    float getDrawnHeight() const { return height_ * scale_; }

    int shownValue() const { return value_; }

protected:
    MyColonNumberLayer() = default;

private:
    int value_ = 0;
    std::string digits_;
    std::string separator_;  // kept as given; the separator drawn is always the result colon
    int cellWidth_ = 0, cellHeight_ = 0;
    float scale_ = 1.f;
    float drawnWidth_ = 0.f;
    float width_ = 0.f, height_ = 0.f;
};

/// A new blue "+n" figure, not added anywhere.
eng::LabelAtlas* addPlusTTF(int n);
