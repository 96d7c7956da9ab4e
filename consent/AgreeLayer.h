#pragma once
// The terms agreement screen: two check boxes (terms of service, personal information) with links
// to their pages, and an OK button that is usable only while both boxes are ticked. The back key
// quits the application without storing anything.
#include "engine/Engine.h"

class AgreeLayer : public eng::Layer {
public:
    /// A new scene holding a new agreement layer.
    static eng::Scene* scene();
    [[nodiscard]] static AgreeLayer* create() { return eng::createAutoreleased<AgreeLayer>(); }
    bool init() override;
    /// The handler of every button, told apart by the item's tag (0..4).
    void cb_button_touched(eng::Ref* sender);
    /// The back key: the listener goes and the application ends.
    void onKeyReleased(eng::KeyCode code, eng::Event* event);

    bool isServiceChecked() const { return serviceChecked; }
    bool isPrivacyChecked() const { return privacyChecked; }
    eng::MenuItem* getOkButton() const { return okButton_; }

    AgreeLayer() = default;

private:
    void updateOk();

    bool serviceChecked = false;
    bool privacyChecked = false;
    eng::MenuItem* okButton_ = nullptr;  // children; the scene graph owns them
    eng::Sprite* serviceMark_ = nullptr;
    eng::Sprite* privacyMark_ = nullptr;
    eng::ListenerHandle keyListener_;
};
