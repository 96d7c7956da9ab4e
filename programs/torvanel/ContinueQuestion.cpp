/*
 * Builds the scene that asks the player whether to continue a match: a panel, a yes and a no
 * button, and the question fitted into the room left above them. The buttons and the back key all
 * end in the one `answered` callback. The scene does not leave itself; what follows an answer is
 * the callback's business.
 */
#include "ContinueQuestion.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "HostScreenTexts.h"
#include "menu/MenuConstants.h"
#include "ui/UiKit.h"

namespace continuequestion {

namespace {

constexpr eng::Color4B kSky{110, 197, 255, 255};  // the menu's sky
constexpr eng::Size kPanel{400, 300};
constexpr float kPanelDrop = 20.f;  // the panel's centre below the screen's
constexpr float kQuestionFont = 34.f;
constexpr float kQuestionGap = 6.f;  // between the buttons and the question above them
constexpr int kYes = 1, kNo = 0;

}  // namespace

eng::Scene* scene(int language, std::function<void(bool)> answered) {
    eng::Scene* scene = eng::Scene::create();
    const eng::Size win = ui::winSize();
    scene->addChild(eng::LayerColor::create(kSky));
    const eng::Vec2 panelAt(win.width * 0.5f, win.height * 0.5f - kPanelDrop);
    if (auto* box = eng::Scale9Sprite::create(menu::kPicPopupPanel, menu::kPanelSource, menu::kPanelCentre)) {
        box->setPreferredSize(kPanel);
        box->setPosition(panelAt);
        scene->addChild(box);
    }

    // Takes its own copy of `answered`, because the key listener below moves the original away;
    // this must stay ahead of that move.
    auto choose = [answered](eng::Ref* sender) {
        if (answered) answered(ui::idOf(sender) == kYes);
    };
    // The top edge of the highest button made: one centred at y 300 and 80 high gives 340, so the
    // text starts no lower than 346. A button that could not be made is left out.
    float buttonsTop = 0.f;
    for (auto [picture, id, at] :
         {std::tuple{menu::kPicExitYes, kYes, kYesAt}, std::tuple{menu::kPicExitNo, kNo, kNoAt}})
        if (eng::MenuItem* button = ui::pictureButton(picture, id, choose)) {
            buttonsTop = std::max(buttonsTop, at.y + button->getContentSize().height * 0.5f);
            scene->addChild(ui::menuAt(at, {button}));
        }

    // The question fills the panel's inside above the buttons: wrapped to its width, smaller where
    // it must.
    const eng::Rect inner = ui::panelInner(kPanel, menu::kPanelCentre.origin);
    // `inner` is measured from the panel's own corner, so the panel's bottom is added to get
    // screen heights. In a window 800 high the panel's centre is at 380 and its bottom at 230.
    const float panelBottom = panelAt.y - kPanel.height * 0.5f;
    const float textTop = panelBottom + inner.getMaxY();
    const float textBottom = std::max(buttonsTop + kQuestionGap, panelBottom + inner.getMinY());
    // The height is kept from going below zero when the buttons reach past the top of the text's
    // room.
    if (eng::Label* question = ui::fittedText(
            hosttext::text(HostText::ContinueMatch, language), kQuestionFont,
            eng::Size(inner.size.width, std::max(0.f, textTop - textBottom)), eng::Color4B(0, 0, 0, 255))) {
        question->setPosition(win.width * 0.5f, (textTop + textBottom) * 0.5f);
        scene->addChild(question);
    }

    auto* keys = eng::EventListenerKeyboard::create();
    // The back key counts as "no", on its release.
    keys->onKeyReleased = [answered = std::move(answered)](eng::KeyCode code, eng::Event*) {
        if (code == eng::KeyCode::BACK && answered) answered(false);
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    return scene;
}

}  // namespace continuequestion
