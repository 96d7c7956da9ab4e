#pragma once
// A short-lived layer that asks the host to show its privacy options, then removes itself 0.1 s
// later: from then on the host's own interface carries the options.
#include "engine/Engine.h"

class PopupGDPRLayer : public eng::Layer {
public:
    [[nodiscard]] static PopupGDPRLayer* create() { return eng::createAutoreleased<PopupGDPRLayer>(); }
    /// Host message 81: the screen under it counts as uncovered.
    PopupGDPRLayer();
    /// Asks the host for its privacy options and schedules the removal.
    bool init() override;
    /// The same host call and the same removal, for a caller that wants the options again.
    void viewPopupGDPR();
    /// Removes the layer from its parent.
    void removeMySelf(float dt);
};
