#pragma once
// The waiting screen while the host's consent form is up: polls the host every half second and
// goes on to the intro once the host reports the process finished. No time-out: the form is the
// host's and may take as long as the user needs.
#include "engine/Engine.h"

class GdprScene : public eng::Layer {
public:
    static constexpr float kPollSeconds = 0.5f;
    static constexpr int kLoadingTag = 18;
    static constexpr const char* kLoadingPicture = "gdpr/gdpr_img_loading.webp";

    static eng::Scene* scene();
    static GdprScene* create() { return eng::createAutoreleased<GdprScene>(); }
    bool init() override;
    void viewLoading(float dt);
};
