// Every node made from a picture file: a missing or unreadable picture makes its creation fail, so
// that the caller adds nothing in its place.
#include <functional>

#include "MediaTest.h"
#include "engine/core/Label.h"
#include "engine/core/Menu.h"
#include "engine/core/ParticleSystem.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/Sprite.h"
#include "engine/io/Plist.h"

namespace {

// Files go into the test's own directory, which is first on the search path, so the plain names
// written here are also the names the engine loads.
class NodeCreation : public mediatest::MediaTest {
protected:
    /// A particle file that names `picture`.
    std::string writeParticles(const std::string& name, const std::string& picture) const {
        // The picture is only named, not checked, so a well-formed particle file can point to a
        // missing or broken one.
        eng::ValueMap m;
        m["maxParticles"] = eng::Value(10);
        m["particleLifespan"] = eng::Value(1.0);
        m["duration"] = eng::Value(-1.0);
        m["textureFileName"] = eng::Value(picture);
        writeFile(name, eng::plist::serialize(m));
        return name;
    }
};

TEST_F(NodeCreation, MissingOrUnreadablePicturesMakeNoNode) {
    writePng("good.png", 20, 10);
    const std::string png = readFile("good.png");
    writeFile("text.png", "not a picture");
    // The last 20 bytes are the 12-byte IEND chunk and 8 bytes before it. The header stays intact,
    // so the size can still be read and the damage shows only later in the file.
    writeFile("cut.png", png.substr(0, png.size() - 20));
    writeParticles("good.plist", "good.png");

    using Factory = std::function<eng::Node*(const std::string& picture)>;
    struct Case {
        const char* what;
        Factory make;
    };
    // The numbers suit a 20 x 10 picture: the nine-slice centre leaves 4 pixels on each side, and
    // digit cells 2 wide give ten, '0' to '9'. The button's second picture stays good, so only the
    // first can make it fail. The progress timer is handed whatever Sprite::create returned, so it
    // must refuse a null sprite.
    const Case cases[] = {
        {"sprite", [](const std::string& p) { return eng::Sprite::create(p); }},
        {"sprite part", [](const std::string& p) { return eng::Sprite::create(p, eng::Rect(0, 0, 4, 4)); }},
        {"nine-slice", [](const std::string& p) { return eng::Scale9Sprite::create(p); }},
        {"nine-slice part",
         [](const std::string& p) {
             return eng::Scale9Sprite::create(p, eng::Rect(0, 0, 20, 10), eng::Rect(4, 4, 12, 2));
         }},
        {"picture button", [](const std::string& p) { return eng::MenuItemImage::create(p, "good.png"); }},
        {"digit atlas", [](const std::string& p) { return eng::LabelAtlas::create("12", p, 2, 10, '0'); }},
        {"particles",
         [this](const std::string& p) {
             return eng::ParticleSystem::create(writeParticles("fx-" + p + ".plist", p));
         }},
        {"progress timer",
         [](const std::string& p) { return eng::ProgressTimer::create(eng::Sprite::create(p)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a factory that failed for some other reason would pass all the checks for
        // null below.
        EXPECT_NE(c.make("good.png"), nullptr) << "the good picture makes one";
        for (const char* bad : {"missing.png", "text.png", "cut.png", ""}) {
            EXPECT_EQ(c.make(bad), nullptr) << bad;
        }
    }
    // A particle file that is itself missing or damaged makes none either.
    writeFile("damaged.plist", "<plist><dict><key>maxParticles</key>");
    EXPECT_EQ(eng::ParticleSystem::create("damaged.plist"), nullptr);
    EXPECT_EQ(eng::ParticleSystem::create("nowhere.plist"), nullptr);
    EXPECT_NE(eng::ParticleSystem::create("good.plist"), nullptr);
}

// The reverse of the button case above: the first picture is required, the pressed one is
// optional, and the size comes from the first.
TEST_F(NodeCreation, AButtonWithoutItsPressedPictureStillWorks) {
    writePng("good.png", 20, 10);
    eng::MenuItemImage* item = eng::MenuItemImage::create("good.png", "missing.png");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), eng::Size(20, 10));
}

}  // namespace
