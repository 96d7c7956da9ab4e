/*
 * Builds animations from image files: each path is loaded through the shared texture cache, and
 * each texture that loads becomes one frame covering its whole content size.
 */
#include "engine/core/Animation.h"

#include "Create.h"
#include "engine/media/Texture.h"

namespace eng {

Animation* Animation::create() {
    return autoreleased(new Animation());
}

Animation* Animation::createWithFiles(const std::vector<std::string>& paths, float delayPerUnit,
                                      unsigned loops) {
    Animation* a = create();
    // A path that fails to load adds no frame, so the animation can end up shorter than the list.
    for (const std::string& p : paths) a->addSpriteFrameWithFile(p);
    a->setDelayPerUnit(delayPerUnit < 0.f ? 0.f : delayPerUnit);
    a->setLoops(loops);
    return a;
}

bool Animation::addSpriteFrameWithFile(const std::string& path) {
    Texture* t = TextureCache::getInstance()->addImage(path);
    if (!t) return false;
    AnimationFrame f;
    f.texture.reset(t);
    f.rect = Rect(Vec2(), t->getContentSize());
    frames_.push_back(std::move(f));
    return true;
}

}  // namespace eng
