#pragma once
// The options popup of the main menu: the sound switch, the store's rating page, the maker's
// social page, the privacy options where consent applies, and the version text.
#include "engine/Engine.h"

class OptionLayer : public eng::Layer {
public:
    [[nodiscard]] static OptionLayer* create() { return eng::createAutoreleased<OptionLayer>(); }
    /// Host message 80, the modal backdrops, the panel and its column of buttons, the version.
    bool init() override;
    /// Host message 81 (the popup is gone), once.
    void cleanup() override;
    /// The handler of every button; `sender` is the tapped item.
    void ButtonCallback(eng::Ref* sender);

    eng::MenuItemSprite* getSoundButton() const { return soundButton_; }
    eng::MenuItem* getPrivacyButton() const { return privacyButton_; }

    OptionLayer() = default;

private:
    void showSoundState(bool on);

    eng::MenuItemSprite* soundButton_ = nullptr;  // children; the scene graph owns them
    eng::MenuItem* privacyButton_ = nullptr;
    bool closed_ = false;
};
