/*
 * Loads particle files into shared, read-only settings and runs the emitters that simulate and
 * draw from them. A relative path goes through the library's cache, so systems made from the same
 * file share one Config, while each keeps its own live particles. Each update() emits first, then
 * ages and moves the particles, and finally may take the node out of its parent. Positions are
 * kept in the parent's space, so draw() applies the parent's transform and not the node's own.
 */
#include "engine/core/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Create.h"
#include "engine/backend/Backend.h"
#include "engine/core/Engine.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/io/Random.h"
#include "engine/media/Texture.h"

namespace eng {

namespace {

constexpr float kDegToRad = 0.01745329251994329577f;
// A particle file is outside input: bound what it can make us allocate or read.
constexpr int kMaxParticlesCap = 10000;
constexpr size_t kMaxFileBytes = 1u << 20;
// GL blend factor values as particle files store them.
constexpr int kGlOne = 1;
// finishParticleSize of -1 means "keep the start size".
constexpr float kSameSizeAsStart = -1.f;

// A missing key and a NaN or infinite value both give the fallback, so the clamps and comparisons
// further on work with finite numbers only.
float num(const ValueMap& m, const char* key, float fallback = 0.f) {
    auto it = m.find(key);
    if (it == m.end()) return fallback;
    const float v = it->second.asFloat();
    return std::isfinite(v) ? v : fallback;
}

float vary(float base, float variance) {
    return base + variance * Random::nextMinus1To1();
}

// Keeps the trailing slash so that a file name can be appended directly: "fx/fire.plist" gives
// "fx/". A path without a slash gives an empty string.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Settings of one particle file, shared as const between systems, so anything that changes per
// system must live in ParticleSystem instead. Each Var field is the spread that emitOne() applies
// anew for every particle. The mode decides which motion fields count: speed, gravity and the two
// accelerations in GRAVITY, the radii and rotatePerSecond in RADIUS.
struct ParticleSystem::Config {
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    Mode mode = Mode::GRAVITY;
    float life = 0, lifeVar = 0;
    float angle = 0, angleVar = 0;  // degrees
    float speed = 0, speedVar = 0;
    Vec2 gravity;
    Vec2 posVar;
    float startSize = 0, startSizeVar = 0, endSize = 0, endSizeVar = 0;
    float startColor[4] = {1, 1, 1, 1}, startColorVar[4] = {0, 0, 0, 0};
    float endColor[4] = {1, 1, 1, 1}, endColorVar[4] = {0, 0, 0, 0};
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    // radius mode
    float startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;  // degrees
    float emissionRate = 0;
    int blendSrc = 770, blendDst = 771;
    int maxParticles = 0;
    float duration = -1.f;  // seconds of emission, -1 for ever
    RefPtr<Texture> texture;
};

namespace {

// The values and the picture of the particle file at the full path `full`; nullptr when it is not
// a particle dictionary or its picture is missing.
std::shared_ptr<const ParticleSystem::Config> readParticleFile(const std::string& full) {
    using Config = ParticleSystem::Config;
    FileUtils* fu = FileUtils::getInstance();
    const auto text = fu->getStringFromFile(full, kMaxFileBytes);
    if (!text) return nullptr;
    const auto dict = plist::parseDictionary(*text);
    if (!dict) return nullptr;
    const ValueMap& m = *dict;
    if (m.find("maxParticles") == m.end()) return nullptr;
    const float maxParticles = num(m, "maxParticles");
    // Checked before the conversion to int, so 0.5 is refused rather than cut down to a capacity
    // of 0. An unreadable number has become 0 in num() and is refused here too.
    if (!(maxParticles >= 1.f)) return nullptr;

    // The picture: beside the particle file first, then as an asset path of its own.
    auto tex = m.find("textureFileName");
    const std::string picture = tex == m.end() ? std::string() : tex->second.asString();
    if (picture.empty()) return nullptr;
    Texture* texture = nullptr;
    // An absolute picture path must not be glued to the directory of the particle file, so it goes
    // straight to the second lookup.
    if (picture[0] != '/') texture = TextureCache::getInstance()->addImage(directoryOf(full) + picture);
    if (!texture) texture = TextureCache::getInstance()->addImage(picture);
    if (!texture) return nullptr;

    auto c = std::make_shared<Config>();
    // Only an exact 1 selects RADIUS; a missing or unknown type falls back to GRAVITY.
    c->mode = num(m, "emitterType") == 1.f ? Config::Mode::RADIUS : Config::Mode::GRAVITY;
    c->life = std::max(0.f, num(m, "particleLifespan"));
    c->lifeVar = num(m, "particleLifespanVariance");
    c->angle = num(m, "angle");
    c->angleVar = num(m, "angleVariance");
    c->speed = num(m, "speed");
    c->speedVar = num(m, "speedVariance");
    c->gravity = Vec2(num(m, "gravityx"), num(m, "gravityy"));
    c->posVar = Vec2(num(m, "sourcePositionVariancex"), num(m, "sourcePositionVariancey"));
    c->startSize = num(m, "startParticleSize");
    c->startSizeVar = num(m, "startParticleSizeVariance");
    // The sentinel is the fallback, so a file without this key keeps the start size instead of
    // shrinking its particles to 0.
    c->endSize = num(m, "finishParticleSize", kSameSizeAsStart);
    c->endSizeVar = num(m, "finishParticleSizeVariance");
    static const char* const kChannels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int i = 0; i < 4; ++i) {
        const std::string ch = kChannels[i];
        // Missing colour channels default to 1, which leaves the picture untinted and opaque.
        c->startColor[i] = num(m, ("startColor" + ch).c_str(), 1.f);
        c->startColorVar[i] = num(m, ("startColorVariance" + ch).c_str());
        c->endColor[i] = num(m, ("finishColor" + ch).c_str(), 1.f);
        c->endColorVar[i] = num(m, ("finishColorVariance" + ch).c_str());
    }
    c->startSpin = num(m, "rotationStart");
    c->startSpinVar = num(m, "rotationStartVariance");
    c->endSpin = num(m, "rotationEnd");
    c->endSpinVar = num(m, "rotationEndVariance");
    c->radialAccel = num(m, "radialAcceleration");
    c->radialAccelVar = num(m, "radialAccelVariance");
    c->tangentialAccel = num(m, "tangentialAcceleration");
    c->tangentialAccelVar = num(m, "tangentialAccelVariance");
    // Particles travel from maxRadius to minRadius, so the start may well be the larger of the
    // two.
    c->startRadius = num(m, "maxRadius");
    c->startRadiusVar = num(m, "maxRadiusVariance");
    c->endRadius = num(m, "minRadius");
    c->endRadiusVar = num(m, "minRadiusVariance");
    c->rotatePerSecond = num(m, "rotatePerSecond");
    c->rotatePerSecondVar = num(m, "rotatePerSecondVariance");
    c->blendSrc = int(num(m, "blendFuncSource", 770));
    c->blendDst = int(num(m, "blendFuncDestination", 771));

    // The cap is applied while the value is still a float: 1e12 would not fit an int, but becomes
    // 10000 first.
    c->maxParticles = int(std::min(maxParticles, float(kMaxParticlesCap)));
    if (m.find("emissionRate") != m.end()) {
        c->emissionRate = std::max(0.f, num(m, "emissionRate"));
    } else {
        // Without a rate of its own the file gets the one that just keeps the system full: 200
        // particles living 2 seconds need 100 per second. A life of 0 gives rate 0, which update()
        // takes as no emission.
        c->emissionRate = c->life > 0.f ? float(c->maxParticles) / c->life : 0.f;
    }
    const float duration = num(m, "duration", -1.f);
    // Every negative duration becomes -1, for ever. Zero is kept and means that emission ends with
    // the first update.
    c->duration = duration < 0.f ? -1.f : duration;
    c->texture.reset(texture);
    return c;
}

}  // namespace

ParticleLibrary* ParticleLibrary::getInstance() {
    return &engine().particles.get();
}

ParticleLibrary::ParticleLibrary() = default;
ParticleLibrary::~ParticleLibrary() = default;

// Absolute paths bypass the cache and are read again on every call. For other paths a failure is
// cached as nullptr as well, so a missing or broken file is not looked up again each time it is
// asked for.
std::shared_ptr<const ParticleSystem::Config> ParticleLibrary::find(const std::string& plistFile) {
    if (plistFile.empty()) return nullptr;
    if (plistFile[0] == '/') return readParticleFile(plistFile);
    auto it = byPath_.find(plistFile);
    if (it == byPath_.end()) {
        const std::string full = FileUtils::getInstance()->fullPathForFilename(plistFile);
        it = byPath_.emplace(plistFile, full.empty() ? nullptr : readParticleFile(full)).first;
    }
    return it->second;
}

// Moves the cost of parsing and loading the picture ahead of the first create(). With an absolute
// path the library keeps nothing, so the settings are parsed again later.
bool ParticleLibrary::preload(const std::string& plistFile) {
    return find(plistFile) != nullptr;
}

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* p = new ParticleSystem();
    return finishCreate(p, p->initWithFile(plistFile));
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    if (!Node::init()) return false;
    std::shared_ptr<const Config> c = ParticleLibrary::getInstance()->find(plistFile);
    if (!c) return false;
    maxParticles_ = c->maxParticles;
    duration_ = c->duration;
    texture_ = c->texture;
    config_ = std::move(c);
    file_ = plistFile;
    particles_.clear();
    // update() stops emitting at maxParticles_, so with this reserve push_back in emitOne() need
    // not reallocate during play.
    particles_.reserve(size_t(maxParticles_));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    resetSystem();
    return true;
}

float ParticleSystem::getEmissionRate() const {
    return config_ ? config_->emissionRate : 0.f;
}
// Only the destination factor decides; the source factor is not looked at.
bool ParticleSystem::isAdditive() const {
    return config_ && config_->blendDst == kGlOne;
}

// Ends emission only. Live particles play on in update() until their life runs out.
void ParticleSystem::stopSystem() {
    active_ = false;
    emitCounter_ = 0.f;
}

// Unlike stopSystem(), this drops the live particles at once and starts the duration from zero.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0.f;
    emitCounter_ = 0.f;
    particles_.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Needs config_ to be set. Rolls all random values of one particle up front and stores changes as
// rates per second, so update() only has to add them up.
void ParticleSystem::emitOne() {
    const Config& c = *config_;
    Particle p;
    p.life = std::max(0.f, vary(c.life, c.lifeVar));
    // The source is fixed at birth: moving the node later shifts where new particles appear but
    // does not drag the live ones along.
    const Vec2 source = getPosition();
    p.start = source;
    p.pos = Vec2(source.x + c.posVar.x * Random::nextMinus1To1(),
                 source.y + c.posVar.y * Random::nextMinus1To1());
    // Avoids a division by zero for a life of 0. The rates are then huge, but update() removes
    // such a particle before it applies them.
    const float life = std::max(p.life, 1e-6f);

    for (int i = 0; i < 4; ++i) {
        const float from = std::clamp(vary(c.startColor[i], c.startColorVar[i]), 0.f, 1.f);
        const float to = std::clamp(vary(c.endColor[i], c.endColorVar[i]), 0.f, 1.f);
        p.color[i] = from;
        // A channel going from 1 to 0 over 2 seconds changes by -0.5 per second.
        p.deltaColor[i] = (to - from) / life;
    }
    p.size = std::max(0.f, vary(c.startSize, c.startSizeVar));
    // The exact comparison works because -1 is stored unchanged from the file or the fallback. Any
    // other negative end size is clamped to 0 below.
    if (c.endSize == kSameSizeAsStart) {
        p.deltaSize = 0.f;
    } else {
        p.deltaSize = (std::max(0.f, vary(c.endSize, c.endSizeVar)) - p.size) / life;
    }
    const float spinFrom = vary(c.startSpin, c.startSpinVar);
    const float spinTo = vary(c.endSpin, c.endSpinVar);
    p.rotation = spinFrom;
    p.deltaRotation = (spinTo - spinFrom) / life;

    const float angle = vary(c.angle, c.angleVar) * kDegToRad;
    if (c.mode == Config::Mode::GRAVITY) {
        const float speed = vary(c.speed, c.speedVar);
        p.dir = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
        p.radialAccel = vary(c.radialAccel, c.radialAccelVar);
        p.tangentialAccel = vary(c.tangentialAccel, c.tangentialAccelVar);
    } else {
        p.radius = vary(c.startRadius, c.startRadiusVar);
        p.deltaRadius = (vary(c.endRadius, c.endRadiusVar) - p.radius) / life;
        p.angle = angle;
        // Despite its name the field holds radians per second from here on, matching p.angle.
        p.degreesPerSecond = vary(c.rotatePerSecond, c.rotatePerSecondVar) * kDegToRad;
        // Replaces the position rolled above, so the position variance has no effect in RADIUS
        // mode.
        p.pos = p.start + Vec2(std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius);
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (!config_ || removing_) return;
    dt = std::max(dt, 0.f);
    const Config& c = *config_;
    // Live particles move every frame, and the last one's going is a change too.
    if (!particles_.empty() || active_) lookChanged();
    if (active_) {
        if (c.emissionRate > 0.f) {
            const float interval = 1.f / c.emissionRate;
            emitCounter_ += dt;
            // The remainder carries over to the next frame, which keeps the rate independent of
            // the frame length. At 4 per second the interval is 0.25, so a step of 0.6 emits two
            // and leaves about 0.1.
            while (particles_.size() < size_t(maxParticles_) && emitCounter_ >= interval) {
                emitOne();
                emitCounter_ -= interval;
            }
            // A full system does not save up a burst for later.
            if (emitCounter_ > interval) emitCounter_ = interval;
        }
        elapsed_ += dt;
        // Checked after emission, so the step that reaches the duration still emits its particles.
        if (duration_ >= 0.f && elapsed_ >= duration_) stopSystem();
    }

    // A dead particle is overwritten by the last one and the list shortened, which is cheap but
    // does not keep the order. The index stays put in that case, because the particle moved in has
    // not been updated yet.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0.f) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (c.mode == Config::Mode::GRAVITY) {
            const Vec2 offset = p.pos - p.start;
            const float len = offset.length();
            // A particle exactly on its source has no outward direction; the zero vector leaves
            // gravity alone to act on it and avoids dividing by 0.
            const Vec2 radial = len > 0.f ? offset / len : Vec2();
            const Vec2 tangential(-radial.y, radial.x);
            const Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + c.gravity;
            // Velocity changes before position, so the new speed already counts in this step.
            // Swapping the two lines would alter every path slightly.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = p.start + Vec2(std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius);
        }
        // The last step can overshoot the end colour, and draw() converts these values to bytes,
        // which needs them within 0..1.
        for (int k = 0; k < 4; ++k) p.color[k] = std::clamp(p.color[k] + p.deltaColor[k] * dt, 0.f, 1.f);
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    if (!active_ && particles_.empty() && autoRemove_ && getParent()) {
        // Set before the removal, so that an update() arriving while the node is still alive
        // returns at once instead of removing it a second time.
        removing_ = true;
        // Stay alive until the frame ends: the caller of update() may still hold this node.
        retain();
        // Hands the extra reference to the release pool, which gives it back when it is drained.
        autorelease();
        removeFromParent(true);
    }
}

void ParticleSystem::draw(DrawContext& ctx, const Affine& nodeToWorld) {
    (void)nodeToWorld;  // particles live in the parent's space
    if (particles_.empty() || !texture_) return;
    const Affine toWorld = getParent() ? getParent()->getNodeToWorldTransform() : Affine::identity();
    // The node's opacity scales only the alpha of each particle, not its colour.
    const float opacity = float(getDisplayedOpacity()) / 255.f;
    // The member buffer is reused so that its capacity survives from frame to frame.
    std::vector<Vertex>& verts = vertices_;
    verts.clear();
    verts.reserve(particles_.size() * 6);
    for (const Particle& p : particles_) {
        const Color4B col(uint8_t(std::lround(p.color[0] * 255.f)), uint8_t(std::lround(p.color[1] * 255.f)),
                          uint8_t(std::lround(p.color[2] * 255.f)),
                          uint8_t(std::lround(p.color[3] * opacity * 255.f)));
        const float h = p.size * 0.5f;
        // Rotation in degrees, clockwise on screen.
        const float r = -p.rotation * kDegToRad, cs = std::cos(r), sn = std::sin(r);
        auto corner = [&](float x, float y, float u, float v) {
            // The corner is rotated around the particle's centre first and only then taken through
            // the parent's transform, so the parent's scale and rotation apply to the whole quad.
            const Vec2 w = toWorld.apply(Vec2(p.pos.x + x * cs - y * sn, p.pos.y + x * sn + y * cs));
            return Vertex{w.x, w.y, u, v, col};
        };
        const Vertex bl = corner(-h, -h, 0, 1), br = corner(h, -h, 1, 1), tr = corner(h, h, 1, 0),
                     tl = corner(-h, h, 0, 0);
        // Two triangles that share the diagonal from bottom left to top right, hence the six
        // vertices per particle reserved above.
        for (const Vertex& v : {bl, br, tr, bl, tr, tl}) verts.push_back(v);
    }
    ctx.drawTriangles(texture_.get(), verts.data(), verts.size(),
                      isAdditive() ? BlendMode::ADDITIVE : BlendMode::ALPHA);
}

}  // namespace eng
