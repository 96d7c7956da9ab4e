#pragma once
// The waiting screen while the host's consent form is up: polls the host every half second and
// goes on to the intro once the host reports the process finished. No time-out: the form is the
// host's and may take as long as the user needs.
#include "engine/Engine.h"

class GdprScene : public eng::Layer {
public:
    static eng::Scene* scene();
    [[nodiscard]] static GdprScene* create() { return eng::createAutoreleased<GdprScene>(); }
    /// Starts the poll and shows the turning loading picture (tag 18).
    bool init() override;
    void cleanup() override;
    /// One poll: when the host's process has ended, the intro replaces this scene.
    void viewLoading(float dt);
};
