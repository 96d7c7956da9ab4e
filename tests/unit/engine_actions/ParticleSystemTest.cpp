// Particle effects read from particle plist files.
#include <cstdio>
#include <memory>

#include "ActionFixture.h"
#include "engine/headless/HeadlessDevices.h"

namespace actions_test {
namespace {

using eng::ParticleSystem;
using eng::Value;
using eng::ValueMap;

// Runs ParticleSystem from a particle file on disk through emission, movement, ageing, removal and
// drawing. A test takes the map from effect(), may change a few keys, has writeEffect() serialise
// it, and creates an emitter from that file; frames() and advance() then move the scene's time on.
// The random generator is shared state: run() seeds it to compare whole runs, while the tests that
// do not call it check bounds that hold for whatever the variances draw. An emitter has to be in
// the scene tree before frames are run, since the scene is what updates it.
class ParticleSystemTest : public ActionFixture {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        // effect() names this picture, and an emitter whose picture is missing is not created, so
        // it must exist before any test creates one.
        writePicture("spark.png");
    }
    /// A small gravity emitter: 20 particles, 0.5 s lives, 1 s of emission, upwards with spread.
    static ValueMap effect() {
        // There is no emissionRate key, so the rate comes from the other values: 20 particles /
        // 0.5 s = 40 a second. The bounds in the tests below are worked out from these numbers, so
        // a change here means working them out again.
        return ValueMap{
            {"maxParticles", Value(20)},
            {"duration", Value(1.0)},
            {"particleLifespan", Value(0.5)},
            {"particleLifespanVariance", Value(0.1)},
            {"angle", Value(90.0)},
            {"angleVariance", Value(30.0)},
            {"speed", Value(100.0)},
            {"speedVariance", Value(20.0)},
            {"gravityx", Value(0.0)},
            {"gravityy", Value(-50.0)},
            {"startParticleSize", Value(16.0)},
            {"finishParticleSize", Value(4.0)},
            {"startColorRed", Value(1.0)},
            {"startColorGreen", Value(0.5)},
            {"startColorBlue", Value(0.0)},
            {"startColorAlpha", Value(1.0)},
            {"finishColorAlpha", Value(0.0)},
            {"startColorVarianceGreen", Value(0.2)},
            {"emitterType", Value(0)},
            {"sourcePositionVariancex", Value(5.0)},
            {"sourcePositionVariancey", Value(0.0)},
            {"textureFileName", Value("spark.png")},
            {"blendFuncSource", Value(770)},
            {"blendFuncDestination", Value(1)},
            {"radialAcceleration", Value(0.0)},
            {"tangentialAcceleration", Value(0.0)},
        };
    }
    // The returned path is what the tests hand to ParticleSystem::create(); writing the same name
    // again within a test replaces the earlier effect.
    std::string writeEffect(const std::string& name, const ValueMap& m) const {
        return writeFile(name, eng::plist::serialize(m));
    }
    /// A fingerprint of a run: every particle's position and colour after each frame.
    std::vector<float> run(const std::string& file, uint32_t seed, int n) {
        // Seeded before the emitter exists, so that whatever creation and emission draw from the
        // generator comes from this seed.
        eng::Random::seed(seed);
        auto* ps = ParticleSystem::create(file);
        // The ASSERT macros return without a value and cannot be used in a function that returns
        // one; this records the failure and the check below returns an empty trace.
        EXPECT_NE(ps, nullptr);
        std::vector<float> trace;
        if (!ps) return trace;
        ps->setPosition(100, 200);
        scene->addChild(ps);
        for (int i = 0; i < n; ++i) {
            frames(1);
            // Four floats go in for each live particle, so two traces also differ in length when
            // the number of live particles differs in some frame.
            for (const auto& p : ps->getParticles())
                trace.insert(trace.end(), {p.pos.x, p.pos.y, p.color[1], p.size});
        }
        // An emitter left in the scene would go on emitting during the next run and take numbers
        // from the same generator, which would spoil the comparison.
        ps->removeFromParent();
        return trace;
    }
};

TEST_F(ParticleSystemTest, LoadsAGoodFile) {
    const std::string file = writeEffect("fire.plist", effect());
    auto* ps = ParticleSystem::create(file);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getTotalParticles(), 20);
    EXPECT_FLOAT_EQ(ps->getDuration(), 1.f);
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 40.f) << "maxParticles / particleLifespan without emissionRate";
    EXPECT_TRUE(ps->isAdditive());
    ASSERT_NE(ps->getTexture(), nullptr) << "the picture is found beside the particle file";
    EXPECT_EQ(ps->getTexture()->getPixelsWide(), 2);
    EXPECT_EQ(ps->getFile(), file);
    EXPECT_TRUE(ps->isActive());

    // A rate given in the file wins over the derived one: 5 a second here instead of 40.
    ValueMap withRate = effect();
    withRate["emissionRate"] = Value(5.0);
    withRate["duration"] = Value(-1.0);
    auto* slow = ParticleSystem::create(writeEffect("slow.plist", withRate));
    ASSERT_NE(slow, nullptr);
    EXPECT_FLOAT_EQ(slow->getEmissionRate(), 5.f);
    EXPECT_EQ(slow->getDuration(), -1.f) << "for ever";
}

// Each damaged file must give a null emitter, whether the fault lies in the file itself, in its
// values or in the picture it names.
TEST_F(ParticleSystemTest, MissingOrDamagedFilesFailToCreate) {
    ValueMap noPicture = effect();
    noPicture["textureFileName"] = Value("nowhere.png");
    ValueMap noMax = effect();
    noMax.erase("maxParticles");
    ValueMap zeroMax = effect();
    zeroMax["maxParticles"] = Value(0);
    const std::string good = eng::plist::serialize(effect());
    const struct {
        const char* name;
        std::string text;  // empty: no file at all
    } cases[] = {
        {"missing", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"not xml", "\x01\x02 garbage \xff"},
        {"root not a dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
        {"no maxParticles", eng::plist::serialize(noMax)},
        {"no particles allowed", eng::plist::serialize(zeroMax)},
        {"picture missing", eng::plist::serialize(noPicture)},
    };
    for (const auto& c : cases) {
        const std::string path = writableDir + "bad.plist";
        // The cases share one file name, so the old file is removed first; otherwise the case with
        // empty text could find one left there.
        std::remove(path.c_str());
        if (!c.text.empty()) writeFile("bad.plist", c.text);
        // A failed creation must not leave anything behind in the scene either.
        const size_t before = scene->getChildrenCount();
        EXPECT_EQ(ParticleSystem::create(path), nullptr) << c.name;
        EXPECT_EQ(scene->getChildrenCount(), before);
    }
    EXPECT_EQ(ParticleSystem::create("effect/not_there.plist"), nullptr);
}

// An asset path's particle file is read once a run: after its preload, emitters made from it (in
// the middle of a match) look for no file and read none; a file that is not there fails its
// preload and every emitter, without being looked for again.
TEST_F(ParticleSystemTest, AnAssetPathsFileIsReadOnce) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // With the directory on the search path, the bare name "fx.plist" can be found.
    files->addSearchPath(writableDir, true);
    writeEffect("fx.plist", effect());
    eng::ParticleLibrary* library = eng::ParticleLibrary::getInstance();
    ASSERT_TRUE(library->preload("fx.plist"));
    EXPECT_FALSE(library->preload("gone.plist"));
    // Taken after both preloads, so their own lookups are already counted. The equality at the end
    // then shows that the six creations in the loop, three of them for the missing file, added
    // none.
    const uint64_t lookups = files->fileLookups();
    std::remove((writableDir + "fx.plist").c_str());  // the kept values are what emitters use
    const eng::Texture* picture = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* ps = ParticleSystem::create("fx.plist");
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->getTotalParticles(), 20);
        ASSERT_NE(ps->getTexture(), nullptr);
        // The first pass has no earlier picture to compare with and only remembers its own.
        if (picture) {
            EXPECT_EQ(ps->getTexture(), picture) << "one picture for every emitter";
        }
        picture = ps->getTexture();
        EXPECT_EQ(ParticleSystem::create("gone.plist"), nullptr);
    }
    EXPECT_EQ(files->fileLookups(), lookups);
}

TEST_F(ParticleSystemTest, SameSeedSameRunOtherSeedOtherRun) {
    const std::string file = writeEffect("fire.plist", effect());
    const auto a = run(file, 42, 40);
    const auto b = run(file, 42, 40);
    const auto c = run(file, 43, 40);
    // Two empty traces would be equal too, so without this check an emitter that emits nothing
    // would pass the same-seed comparison.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ParticleSystemTest, EmitsMovesAgesAndFinishes) {
    eng::RefPtr<ParticleSystem> ps(
        ParticleSystem::create(writeEffect("fire.plist", effect())));  // outlives its removal
    ASSERT_NE(ps, nullptr);
    ps->setPosition(100, 200);
    ps->setAutoRemoveOnFinish(true);
    scene->addChild(ps.get());
    frames(1);
    // One frame is shorter than the 1 / 40 = 0.025 s between births; two frames pass it once, but
    // do not reach the second birth at 0.05 s.
    EXPECT_EQ(ps->getParticleCount(), 0u) << "40 a second: the first one after 0.025 s";
    frames(1);
    ASSERT_EQ(ps->getParticleCount(), 1u);
    const auto first = ps->getParticles()[0];
    // 5 is the spread of the start position. 3 allows for sideways drift: at most 120 a second at
    // 60 degrees is 60 sideways, and under 0.05 s of that is less than 3.
    EXPECT_NEAR(first.pos.x, 100.f, 5.f + 3.f);
    EXPECT_GT(first.pos.y, 200.f) << "thrown upwards";
    EXPECT_NEAR(first.color[0], 1.f, 0.05f);
    EXPECT_LT(first.size, 16.f) << "shrinks towards the finish size";

    // 40 births a second times a life of 0.5 s gives about 20 live particles. Lives of up to 0.6 s
    // could take that to 24, so the upper bound tests the cap and not just the rate.
    size_t most = 0;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        most = std::max(most, ps->getParticleCount());
        for (const auto& p : ps->getParticles()) {
            ASSERT_GE(p.size, 0.f);
            ASSERT_GE(p.color[3], 0.f);
        }
    }
    EXPECT_LE(most, 20u) << "never more than maxParticles";
    EXPECT_GE(most, 15u);

    // Emission ends after its duration; the last particles die within a lifespan.
    advance(1.0);
    // By now the run must have passed 1 s of emission plus the longest life, 0.5 + 0.1 s, so 1.6 s
    // in all.
    EXPECT_FALSE(ps->isActive());
    EXPECT_EQ(ps->getParent(), nullptr) << "removed itself when finished";
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(ParticleSystemTest, RadiusModeCirclesTheEmitter) {
    ValueMap m = effect();
    m["emitterType"] = Value(1);
    // With equal radii the distance stays at 50 for a particle's whole life and only its angle
    // changes. The position variance of 5 is still in the map, and the tight tolerance below shows
    // that it does not shift particles in this mode.
    m["maxRadius"] = Value(50.0);
    m["minRadius"] = Value(50.0);
    m["rotatePerSecond"] = Value(90.0);
    auto* ps = ParticleSystem::create(writeEffect("ring.plist", m));
    ASSERT_NE(ps, nullptr);
    ps->setPosition(100, 200);
    scene->addChild(ps);
    advance(0.3);
    // About 0.3 * 40 = 12 births by now, and none has died, as the shortest life is 0.4 s.
    ASSERT_GT(ps->getParticleCount(), 3u);
    for (const auto& p : ps->getParticles()) {
        EXPECT_NEAR(p.pos.distance(eng::Vec2(100, 200)), 50.f, 1e-3f);
    }
}

TEST_F(ParticleSystemTest, StopSystemLetsLiveParticlesFinish) {
    auto* ps = ParticleSystem::create(writeEffect("fire.plist", effect()));
    ASSERT_NE(ps, nullptr);
    scene->addChild(ps);
    advance(0.3);
    const size_t live = ps->getParticleCount();
    ASSERT_GT(live, 0u);
    ps->stopSystem();
    frames(1);
    EXPECT_LE(ps->getParticleCount(), live) << "no new ones";
    // Longer than the longest life of 0.6 s, so even a particle born just before the stop is gone.
    advance(0.7);
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_EQ(ps->getParent(), scene) << "not removed unless asked";
    // The emitter is still in the scene, so it can be started again in place; 0.2 s at 40 a second
    // is enough for new particles.
    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    advance(0.2);
    EXPECT_GT(ps->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, DrawsOneBatchOfQuadsInTheParentsSpace) {
    auto device = std::make_unique<eng::headless::HeadlessRenderDevice>();
    // The director takes the device over below; this plain pointer is kept to read the recorded
    // frames, and is good only while the director holds that device.
    auto* dev = device.get();
    dev->setRecordVertices(true);
    director()->setRenderDevice(std::move(device));
    auto* ps = ParticleSystem::create(writeEffect("fire.plist", effect()));
    ASSERT_NE(ps, nullptr);
    ps->setPosition(100, 200);
    node->addChild(ps);  // the fixture node sits at (10, 20)
    advance(0.2);
    const size_t n = ps->getParticleCount();
    ASSERT_GT(n, 0u);
    // Each particle is a quad of two triangles, six vertices: 8 particles make 16 triangles and 48
    // vertices.
    EXPECT_EQ(dev->lastFrame().triangles, n * 2);
    EXPECT_EQ(dev->lastFrame().textured, 1u);
    // Quad centres land at particle position + the parent's offset.
    const auto& v = dev->vertices();
    ASSERT_EQ(v.size(), n * 6);
    const auto& p = ps->getParticles()[0];
    // Vertices 0 and 2 are opposite corners, so their midpoint is the quad's centre. The
    // particle's position already includes the emitter's own (100, 200), which leaves only the
    // parent's offset to add: x = 100 is drawn at 110.
    EXPECT_NEAR((v[0].x + v[2].x) / 2, p.pos.x + 10.f, 1e-3f);
    EXPECT_NEAR((v[0].y + v[2].y) / 2, p.pos.y + 20.f, 1e-3f);
}

}  // namespace
}  // namespace actions_test
