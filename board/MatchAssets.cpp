/*
 * Loads a match's pictures, sounds and particle effects by mode, from a common set through the
 * online extra to the survival set, and keeps a reference to each picture found.
 */
#include "board/MatchAssets.h"

#include "app/services/hSound.h"
#include "board/BoardConstants.h"
#include "hud/HudConstants.h"
#include "ui/UiKit.h"

void MatchAssets::picture(const std::string& path) {
    eng::Texture* t = eng::TextureCache::getInstance()->addImage(path);
    if (!t) return;
    // Added before the device check, so the picture is held even when there is no render device to
    // prepare it.
    pictures_.emplace_back(t);
    if (eng::RenderDevice* device = eng::Director::getInstance()->getRenderDevice())
        device->preparePicture(t);
}

void MatchAssets::pictures(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) picture(path);
}

// Pictures are only appended, so a second call adds its own again and pictureCount() counts both.
void MatchAssets::load(GameMode mode) {
    pictures(ui::numberedPaths(Hud::kDiceFace, Hud::kDiceFaces, 1));
    picture(Board::kShadowPicture);
    hSound::sharedInstand()->preloadForMatch();
    if (mode == GameMode::Online) {
        picture(Board::kEnemyDiceBg);
        return;
    }
    if (mode != GameMode::Survival) return;
    using namespace Board;
    picture(kEnemyDiceBg);
    // Six frames from 0: calm 0 to 2, alert 3 to 5.
    pictures(ui::numberedPaths(Enemy::kFrameFile, 2 * Enemy::kLookFrames, Enemy::kCalmFirstFrame));
    picture(Enemy::kDeadPicture);
    picture(SurvivalHud::kEnemyTurn);
    picture(Counter::kBlueDigits);
    picture(Counter::kBluePlus);
    picture(Item::kBoxPicture);
    picture(Item::kTriplePicture);
    picture(Item::kShieldPicture);
    pictures(ui::numberedPaths(Item::kBoomFrame, Item::kBoomFrames));
    pictures(ui::numberedPaths(Item::kSleepFrame, Item::kSleepFrames));
    // Effects stay with the particle library and are not in pictureCount().
    eng::ParticleLibrary* particles = eng::ParticleLibrary::getInstance();
    for (const char* file :
         {Enemy::kCreateEffect, Enemy::kFireEffect, Enemy::kDestroyEffect, Result::kNewTopEffect})
        particles->preload(file);
}
