#pragma once
// A particle emitter read from a particle plist file (the usual keys: maxParticles, duration,
// emitterType, angle, speed, gravityx/y, particleLifespan, start/finish colours and sizes and their
// variances, textureFileName, blendFuncSource/Destination, ...). Particles move in the emitter's
// parent space. Randomness comes from the engine's random engine, so a seeded run repeats.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/core/Node.h"

namespace eng {

class Texture;
template <class T>
class EnginePart;

class ParticleSystem : public Node {
public:
    /// nullptr when the file is missing or not a particle dictionary, or its picture is missing.
    [[nodiscard]] static ParticleSystem* create(const std::string& plistFile);
    virtual bool initWithFile(const std::string& plistFile);

    /// Stops emitting; live particles finish their lives.
    void stopSystem();
    void resetSystem();
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    int getTotalParticles() const { return maxParticles_; }
    /// Duration of emission in seconds, -1 for ever.
    float getDuration() const { return duration_; }
    /// Removes itself from its parent when emission has ended and no particle is left.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    Texture* getTexture() const { return texture_.get(); }
    const std::string& getFile() const { return file_; }

    void onEnter() override;
    void update(float dt) override;
    void draw(DrawContext& ctx, const Affine& nodeToWorld) override;
    /// Particles per second (emissionRate, or maxParticles / particleLifespan without it).
    float getEmissionRate() const;
    bool isAdditive() const;

    struct Particle {
        Vec2 pos, dir;
        Vec2 start;  // where the emitter was when it was born (parent space)
        float radialAccel = 0, tangentialAccel = 0;
        float size = 0, deltaSize = 0, rotation = 0, deltaRotation = 0;
        float color[4] = {1, 1, 1, 1}, deltaColor[4] = {0, 0, 0, 0};
        float life = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };
    struct Config;  // the values read from the file

    /// The live particles, in the emitter's parent space.
    const std::vector<Particle>& getParticles() const { return particles_; }

protected:
    ParticleSystem();
    ~ParticleSystem() override;

private:
    std::string file_;
    RefPtr<Texture> texture_;
    std::vector<Particle> particles_;
    std::shared_ptr<const Config> config_;  // the file's values (shared); none until initWithFile succeeds
    int maxParticles_ = 0;
    float duration_ = -1.f;
    float elapsed_ = 0.f;
    float emitCounter_ = 0.f;
    bool active_ = true;
    bool autoRemove_ = false;
    bool removing_ = false;
    std::vector<Vertex> vertices_;  // draw's buffer, reused so that a steady frame allocates nothing

    void emitOne();
};

/// The particle files of a run, each read once: an asset path's values and picture are kept from
/// their first use until the engine goes (the asset set does not change while the game runs), so
/// an emitter made during play reads no file. A file given by absolute path is read every time.
class ParticleLibrary {
public:
    static ParticleLibrary* getInstance();
    ~ParticleLibrary();
    ParticleLibrary(const ParticleLibrary&) = delete;
    ParticleLibrary& operator=(const ParticleLibrary&) = delete;

    /// Reads an asset path's file now, for the emitters made from it later; false when it is not
    /// a particle file (an emitter made from it then fails, as it would have).
    bool preload(const std::string& plistFile);

private:
    friend class ParticleSystem;
    template <class>
    friend class EnginePart;
    ParticleLibrary();
    /// The file's values; nullptr when it is missing or not a particle file.
    std::shared_ptr<const ParticleSystem::Config> find(const std::string& plistFile);

    // Asset path -> its values, nullptr for a file that is not a particle file.
    std::unordered_map<std::string, std::shared_ptr<const ParticleSystem::Config>> byPath_;
};

}  // namespace eng
