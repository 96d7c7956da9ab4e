/*
 * Keeps one MoreManager, made on first request; after a release the next request makes a new one.
 */
#include "more/MoreManager.h"

MoreManager* MoreManager::instance_ = nullptr;

MoreManager* MoreManager::getInstance() {
    if (!instance_) instance_ = new MoreManager();
    return instance_;
}

void MoreManager::releaseInstance() {
    if (!instance_) return;
    MoreManager* old = instance_;
    instance_ = nullptr;
    old->release();
}
