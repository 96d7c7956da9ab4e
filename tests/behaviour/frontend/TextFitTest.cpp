// Every language's texts fit the boxes their screens give them, at the size the screen asks for:
// the exit question inside its panel and above its buttons, the review prompt's question inside
// its box, the rate caption on its button, and the apology inside the question's box (drawn
// smaller where it must, never below a size a player can still read).
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/services/hNetworkMessage.h"
#include "menu/GameExitLayer.h"
#include "menu/MenuConstants.h"
#include "menu/ReviewLayer.h"
#include "state/NationWordTable.h"
#include "support/FrontendFixture.h"

namespace {

using support::FrontendFixture;

constexpr const char* kLanguages[nationword::kLanguageCount] = {
    "English",    "Korean",     "Japanese",   "Chinese (traditional)",
    "Spanish",    "Russian",    "Portuguese", "German",
    "French",     "Chinese",    "Italian",    "Thai",
    "Indonesian", "Vietnamese", "Hindi",      "Turkish"};

// The smallest size the apology may be drawn at to fit its box.
constexpr float kSmallestApologySize = 16.f;
// The rims of the rate button's picture, which a caption keeps clear of.
constexpr float kButtonRim = 10.f;

eng::Rect worldRect(const eng::Node* node) {
    const eng::Size s = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

eng::Rect inset(const eng::Rect& r, float dx, float dy) {
    return eng::Rect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}

bool inside(const eng::Rect& inner, const eng::Rect& outer) {
    constexpr float kEpsilon = 0.01f;
    return inner.getMinX() >= outer.getMinX() - kEpsilon && inner.getMaxX() <= outer.getMaxX() + kEpsilon &&
           inner.getMinY() >= outer.getMinY() - kEpsilon && inner.getMaxY() <= outer.getMaxY() + kEpsilon;
}

/// Where a label's glyphs are drawn, in world coordinates: the inked part of its picture (its line
/// boxes may be taller, as the Thai font's are).
eng::Rect inkRect(const eng::Label* label) {
    eng::Texture* picture = eng::FontLibrary::getInstance()->render(label->getString(), label->getStyle());
    if (!picture) return {};
    const int w = picture->getPixelsWide(), h = picture->getPixelsHigh();
    const std::vector<uint8_t>& px = picture->getRGBA();
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    // The picture hangs from the label's top left corner, its first row at the top.
    const float height = label->getContentSize().height;
    const eng::Vec2 a = label->convertToWorldSpace(eng::Vec2(float(left), height - float(bottom + 1)));
    const eng::Vec2 b = label->convertToWorldSpace(eng::Vec2(float(right + 1), height - float(top)));
    return eng::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

std::string show(const eng::Rect& r) {
    return "(" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " +
           std::to_string(r.size.width) + " x " + std::to_string(r.size.height) + ")";
}

class TextFit : public FrontendFixture {
public:
    // What the checks below use of the fixture.
    using FrontendFixture::item;
    using FrontendFixture::tapItem;
    using FrontendFixture::tapNode;
    template <class T>
    T* open() {
        T* layer = T::create();
        if (layer) runningScene()->addChild(layer, 1000);
        return layer;
    }
    static eng::Label* labelOf(eng::Node* root) {
        for (eng::Node* c : root->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(c)) return l;
        return nullptr;
    }
    /// The panel of a popup: its nine-slice sprite.
    static eng::Node* panelOf(eng::Node* root) {
        for (eng::Node* c : root->getChildren())
            if (dynamic_cast<eng::Scale9Sprite*>(c)) return c;
        return nullptr;
    }
    /// Where text may go on a panel: inside its border.
    static eng::Rect inner(eng::Node* panel) {
        return inset(worldRect(panel), menu::kPanelCentre.origin.x, menu::kPanelCentre.origin.y);
    }
    eng::Node* star(ReviewLayer* prompt, int n) const {
        int seen = 0;
        for (eng::Node* c : prompt->getPanel()->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(c);
                s && s->getTexture() && s->getTexture()->getPath().find("disstar") != std::string::npos &&
                ++seen == n)
                return c;
        return nullptr;
    }
};

TEST_F(TextFit, EveryLanguageFitsEveryLabelBoxAtItsSize) {
    launchToMenu();
    struct Box {
        const char* label;
        std::function<void(TextFit&)> check;
    };
    const Box boxes[] = {
        {"exit question (word 0)",
         [](TextFit& t) {
             GameExitLayer* popup = t.open<GameExitLayer>();
             ASSERT_NE(popup, nullptr);
             eng::Label* question = labelOf(popup);
             ASSERT_NE(question, nullptr);
             EXPECT_FLOAT_EQ(question->getTextLayout().fontSize, menu::kExitQuestionFontSize);
             const eng::Rect text = inkRect(question);
             EXPECT_TRUE(inside(text, inner(panelOf(popup)))) << show(text);
             for (int id : {menu::kExitYes, menu::kExitMoreGames, menu::kExitNo})
                 EXPECT_GE(text.getMinY(), worldRect(t.item(id, popup)).getMaxY()) << "over button " << id;
             popup->removeFromParent();
         }},
        {"review question (word 10) and rate caption (word 11)",
         [](TextFit& t) {
             ReviewLayer* prompt = t.open<ReviewLayer>();
             ASSERT_NE(prompt, nullptr);
             auto* message =
                 dynamic_cast<eng::Label*>(prompt->getPanel()->getChildByTag(menu::kTagReviewMessage));
             ASSERT_NE(message, nullptr);
             EXPECT_TRUE(message->getTextLayout().fits);
             EXPECT_FLOAT_EQ(message->getTextLayout().fontSize, menu::kReviewMessageFontSize);
             EXPECT_TRUE(inside(worldRect(message), inner(prompt->getPanel())));

             eng::MenuItem* rate = t.item(menu::kReviewRate, prompt);
             ASSERT_NE(rate, nullptr);
             eng::Label* caption = labelOf(rate);
             ASSERT_NE(caption, nullptr);
             EXPECT_FLOAT_EQ(caption->getTextLayout().fontSize, menu::kReviewCaptionFontSize);
             const eng::Rect text = inkRect(caption);
             EXPECT_TRUE(inside(text, inset(worldRect(rate), kButtonRim, kButtonRim / 2))) << show(text);
             // Centred on the button by its glyphs, whatever the script's line box: a Thai or
             // Hindi caption neither touches the top nor sits high.
             const eng::Rect button = worldRect(rate);
             EXPECT_NEAR(text.getMidY(), button.getMidY(), 1.f) << show(text);
             EXPECT_NEAR(text.getMidX(), button.getMidX(), 1.f) << show(text);
             prompt->removeFromParent();
         }},
        {"apology (word 12)",
         [](TextFit& t) {
             ReviewLayer* prompt = t.open<ReviewLayer>();
             ASSERT_NE(prompt, nullptr);
             t.tapNode(t.star(prompt, 1));
             t.tapItem(menu::kReviewRate, prompt);
             auto* apology =
                 dynamic_cast<eng::Label*>(prompt->getPanel()->getChildByTag(menu::kTagReviewMessage));
             ASSERT_NE(apology, nullptr);
             ASSERT_EQ(apology->getString(),
                       hGamehandler::sharedInstand()->getNationWord(eNationWord_Apologize));
             const eng::TextLayout& layout = apology->getTextLayout();
             EXPECT_TRUE(layout.fits);
             EXPECT_LE(layout.fontSize, menu::kReviewApologyFontSize);
             EXPECT_GE(layout.fontSize, kSmallestApologySize);
             EXPECT_EQ(apology->getContentSize(),
                       eng::Size(menu::kReviewPanelSize.width * 0.85f, menu::kReviewPanelSize.height * 0.35f))
                 << "the box the prompt gives";
             EXPECT_TRUE(inside(worldRect(apology), inner(prompt->getPanel())));
             prompt->removeFromParent();
         }},
    };
    for (int language = 0; language < nationword::kLanguageCount; ++language) {
        hNetworkMessage::SharedInstance()->languageIndex = language;
        for (const Box& box : boxes) {
            SCOPED_TRACE(std::string(kLanguages[language]) + ": " + box.label);
            box.check(*this);
            frames(1);
        }
    }
}

}  // namespace
