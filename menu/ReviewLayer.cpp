#include "menu/ReviewLayer.h"

bool ReviewLayer::init() { return eng::Layer::init(); }
