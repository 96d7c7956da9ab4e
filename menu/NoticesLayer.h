#pragma once
// The small message popup of online play: one localised message, an OK button and, for the two
// questions among them, a close button. The message's word (`_nationWord`) is the popup's mode and
// chooses what OK does: 3 (network error) and 7 (opponent lost) lead to the main menu, 5 gives the
// match up, 8 accepts an invitation and opens the waiting screen. It lives on only as the OK
// button's id. Tells the host when it covers the screen and when it goes.
#include "engine/Engine.h"
#include "state/hGamehandler.h"

class NoticesLayer : public eng::Layer {
public:
    /// The popup of `mode`, or nullptr when it cannot be initialised.
    [[nodiscard]] static NoticesLayer* createWithNoticesMode(_nationWord mode);
    /// Host message 80, the modal backdrops, the close button (modes 5 and 8), the panel, OK and
    /// the message. False only when the engine's layer cannot be initialised.
    bool initWithNoticesMode(_nationWord mode);

    /// Both buttons: close (0, and any id without an action) only removes the popup; OK acts by
    /// the mode.
    void ButtonCallback(eng::Ref* sender);
    /// The delayed end of modes 5 and 7 (steps 1 to 3): the main menu, the board released.
    void delayEventAction(eng::Node* sender, int step);

protected:
    NoticesLayer() = default;
    /// Host message 81.
    ~NoticesLayer() override;

private:
    /// Leaves the board's match alone for good, then the main menu 0.4 s later.
    void leaveLater(int step);
    bool leaving_ = false;
};
