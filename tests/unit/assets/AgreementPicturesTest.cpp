// The agreement screen's pictures fit the screen that lays them out: the words printed on the inner
// panel stay clear of the check-box rows, the link buttons and the OK button drawn over it, and the
// panel itself ends above the OK button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "consent/AgreeLayer.h"
#include "engine/Engine.h"
#include "support/EngineTest.h"

namespace {

class AgreementPictures : public support::EngineTest {
protected:
    // The node's own rectangle in world coordinates (no node here is rotated).
    static eng::Rect worldRect(const eng::Node* n) {
        const eng::Vec2 a = n->convertToWorldSpace(eng::Vec2(0, 0));
        const eng::Vec2 b =
            n->convertToWorldSpace(eng::Vec2(n->getContentSize().width, n->getContentSize().height));
        return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    static bool inside(const eng::Rect& r, float x, float y) {
        return x > r.getMinX() + 1 && x < r.getMaxX() - 1 && y > r.getMinY() + 1 && y < r.getMaxY() - 1;
    }
};

TEST_F(AgreementPictures, PanelWordsAreNotCoveredAndThePanelEndsAboveTheOkButton) {
    eng::Scene* scene = eng::Scene::create();
    AgreeLayer* layer = AgreeLayer::create();
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer);

    const eng::Sprite* inner = nullptr;
    std::vector<eng::Rect> over;  // what the screen draws over the panel
    for (eng::Node* n : allNodes(scene)) {
        const auto* sprite = dynamic_cast<eng::Sprite*>(n);
        const std::string path = sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : "";
        if (path == "agree/InBoard.png") inner = sprite;
        if (!n->isVisible()) continue;
        if (path == "agree/CheckButton_Service.png" || path == "agree/CheckButton_Privacy.png" ||
            path == "agree/LinkButton.png")
            over.push_back(worldRect(n));
    }
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(layer->getOkButton(), nullptr);
    const eng::Rect ok = worldRect(layer->getOkButton());
    over.push_back(ok);
    ASSERT_EQ(over.size(), 5u) << "two rows, two links, the OK button";

    eng::Texture* t = inner->getTexture();
    const auto& px = t->getRGBA();
    const int w = t->getPixelsWide(), h = t->getPixelsHigh();
    const eng::Rect at = worldRect(inner);
    int words = 0, hiddenWords = 0, panelUnderOk = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const float wx = at.getMinX() + float(x) + 0.5f, wy = at.getMaxY() - float(y) - 0.5f;
            const bool word = p[3] > 200 && p[0] < 120;  // dark lettering on the white panel
            words += word;
            for (const eng::Rect& r : over) hiddenWords += word && inside(r, wx, wy);
            panelUnderOk += p[3] > 0 && inside(ok, wx, wy);
        }
    }
    EXPECT_GT(words, 500) << "the panel carries its words";
    EXPECT_EQ(hiddenWords, 0);
    EXPECT_EQ(panelUnderOk, 0);
}

}  // namespace
