#include "hud/GameUI.h"

bool GameUI::init() { return eng::Layer::init(); }

void GameUI::multiModeStart() {}
