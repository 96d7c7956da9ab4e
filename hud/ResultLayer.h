#pragma once
// The overlay that ends every match: who won (or what was scored), the records the mode keeps,
// and the buttons back to the main menu, to play the same match again, and to share.
#include "engine/Engine.h"

class MyColonNumberLayer;

class ResultLayer : public eng::Layer {
public:
    /// An ordinary end of a match (result kind 0).
    [[nodiscard]] static ResultLayer* create() { return createWithMultiResult(0); }
    /// An online match broken off: 2 by its time limit, 3 by the lost opponent.
    [[nodiscard]] static ResultLayer* createWithMultiResult(int kind);
    bool init() override;

    void setVsModeUI();
    void setComputerModeUI();
    void setSurvivalModeUI();
    /// The online result: won or lost, the points gained (saved with save kind 3), the new total.
    void setMultiModeUI();
    void onExit() override;

    void MenuCallback(eng::Ref* sender);
    /// As if the menu button were pressed (the back key).
    void destroyResultLayer();
    /// The delayed step of the menu buttons: codes 0 and 2 go back to the main menu, with the
    /// review prompt when it is due.
    void delayEventAction(eng::Node* sender, int code);
    /// True once a way out (menu or retry) was taken: the layer then takes no more buttons or keys.
    bool isLeaving() const { return leaving_; }

    eng::Layer* contentLayer = nullptr;
    int resultKind = 0;
    eng::Menu* shareMenu = nullptr;

protected:
    ResultLayer();
    ~ResultLayer() override = default;

private:
    void addShareButton();
    eng::Sprite* addPicture(const char* path, eng::Vec2 at);
    /// A mark (NEW, TOP) on the content layer, ending `gap` before the first digit of `number`.
    eng::Sprite* markBefore(const char* path, const MyColonNumberLayer& number, float gap);
    bool leaving_ = false;
};
