#pragma once
// The one-time rating prompt over a fresh main menu: one to five stars; four or five lead to the
// store's rating page, fewer show an apology. It is recorded as done the moment it is shown.
#include "engine/Engine.h"

class ReviewLayer : public eng::Layer {
public:
    [[nodiscard]] static ReviewLayer* create() { return eng::createAutoreleased<ReviewLayer>(); }

    /// The way back from a match: replaces the running scene with a new main menu and, when the
    /// prompt is due (not yet shown, fifth launch or later), adds it to that scene (z-order 1000,
    /// tag 1000). Returns the new scene. The caller sends its own host messages.
    static eng::Scene* returnToMainMenu();
    /// Adds the prompt to `menuScene` if it is due; true when it was added.
    static bool offerOn(eng::Scene* menuScene);
    /// Due: `reviewDone` false and `gameStartCount` at least 5.
    static bool isDue();

    /// Host message 80, the star listener, backdrops, panel, message, stars, close and rate
    /// buttons; then "eSaveKind_Review" is saved as 1.
    bool init() override;
    /// Host message 81 (the prompt is gone), once.
    void cleanup() override;
    /// Star choice on touch began; never takes the touch.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    /// The handler of its buttons; `sender` is the tapped item.
    void ButtonCallback(eng::Ref* sender);

    int getStarRating() const { return starRating; }
    eng::Node* getPanel() const { return background_; }

    ReviewLayer() = default;

private:
    void setRateEnabled(bool on);
    void showApology();
    eng::Label* messageLabel(const char* text, float fontSize) const;

    eng::Scale9Sprite* background_ = nullptr;  // children; the scene graph owns them
    eng::Sprite* stars_[5] = {};
    eng::MenuItemSprite* rateButton_ = nullptr;
    eng::Label* caption_ = nullptr;
    eng::ListenerHandle touchListener_;  // the stars, until the apology replaces them
    int starRating = 0;
    bool closed_ = false;
};
