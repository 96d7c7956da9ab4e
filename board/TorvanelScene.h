#pragma once
// The board scene: one per match. The singleton pointer holds one reference; the engine scene it
// is added to holds another, so releasing the singleton while the scene still runs is safe.
#include "hud/GameUI.h"

class TorvanelScene : public GameUI {
public:
    /// The board scene, created and initialised on the first call of a match.
    static TorvanelScene* sharedInstand();
    /// A new engine scene holding the board scene singleton.
    static eng::Scene* scene();
    /// Drops the singleton's reference and clears it; the next call builds a fresh board.
    static void releaseInstance();

    bool init() override;

protected:
    TorvanelScene() = default;
    ~TorvanelScene() override;

private:
    static TorvanelScene* instance_;
};
