// Frame animations on sprites.
#include <vector>

#include "ActionFixture.h"

namespace actions_test {
namespace {

// Plays frame animations on a sprite and checks which picture it shows after each frame. The
// set-up makes four textures of different widths, the first three used as animation frames and the
// last as the sprite's original. Tests build an animation from them, run it on the sprite and read
// the result back as an index, so timing, looping and restoring can all be compared as numbers.
// The last test loads its pictures from files instead.
class AnimateTest : public ActionFixture {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        // Pictures told apart by their widths 1, 2, 3 and the original's 9.
        for (int w : {1, 2, 3, 9}) {
            // The buffer holds width * 4 rows * 4 bytes, that is width * 16; the 3-wide picture
            // takes 48 bytes.
            pictures.emplace_back(
                eng::Texture::createFromRGBA(w, 4, std::vector<uint8_t>(size_t(w) * 16, 255)));
        }
        sprite = eng::Sprite::createWithTexture(pictures[3].get());
        scene->addChild(sprite);
    }
    eng::Animation* threeFrames(float delay, unsigned loops = 1) {
        auto* a = eng::Animation::create();
        // Picture i is i + 1 wide, so each rect covers its whole picture and the sprite's width
        // tells the frame as well.
        for (int i = 0; i < 3; ++i) a->addFrame({pictures[size_t(i)], eng::Rect(0, 0, float(i + 1), 4)});
        a->setDelayPerUnit(delay);
        a->setLoops(loops);
        return a;
    }
    /// Which picture the sprite shows (0..2 the frames, 3 the original).
    int shown() const {
        // Compares texture pointers, not contents, and gives -1 if the sprite shows none of the
        // pictures.
        for (size_t i = 0; i < pictures.size(); ++i)
            if (sprite->getTexture() == pictures[i].get()) return int(i);
        return -1;
    }

    std::vector<eng::RefPtr<eng::Texture>> pictures;
    // A plain pointer, since the scene holds the sprite as its child.
    eng::Sprite* sprite = nullptr;
};

TEST_F(AnimateTest, SwitchesFramesOnTimeAndKeepsTheLastOne) {
    auto* animation = threeFrames(0.1f);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);
    eng::RefPtr<eng::Animate> animate(eng::Animate::create(animation));
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.3f);
    sprite->runAction(animate.get());
    EXPECT_EQ(shown(), 3) << "nothing changes before the first frame";
    const int total = framesFor(0.3f);
    for (int n = 1; n < total; ++n) {
        frames(1);
        // The share of the run times three, rounded down: t = 0.5 gives 1.5 and picture 1. The
        // upper bound keeps rounding close to the end from asking for a fourth picture.
        const int want = std::min(int(tAfter(n, 0.3f) * 3.f), 2);
        EXPECT_EQ(shown(), want) << "frame " << n;
        EXPECT_EQ(sprite->getContentSize().width, float(want + 1)) << "the size follows the frame";
    }
    frames(1);
    EXPECT_TRUE(animate->isDone());
    EXPECT_EQ(shown(), 2) << "no restore: the last frame stays";
    frames(5);
    EXPECT_EQ(shown(), 2);
}

TEST_F(AnimateTest, RestoresTheOriginalPictureWhenAsked) {
    auto* animation = threeFrames(0.05f);
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(eng::Animate::create(animation));
    frames(2);
    EXPECT_EQ(shown(), 0);
    // The two frames already run make this go past the end, where the original picture and its
    // width must be back.
    frames(framesFor(0.15f));
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(sprite->getContentSize().width, 9.f);
}

TEST_F(AnimateTest, LoopsAndRepeatForever) {
    // Two loops of three frames: the sequence 0 1 2 0 1 2 over 0.6 s.
    sprite->runAction(eng::Animate::create(threeFrames(0.1f, 2)));
    std::vector<int> seen;
    for (int n = 0; n < framesFor(0.6f); ++n) {
        frames(1);
        // Records changes only, so all the frames of the run shrink to six entries. The step from
        // 2 back to 0 marks the second loop.
        if (seen.empty() || seen.back() != shown()) seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1, 2}));

    // For ever, as the ghost's idle look: still cycling long after, and stopping keeps the frame.
    auto* forever = sprite->runAction(eng::RepeatForever::create(eng::Animate::create(threeFrames(0.05f))));
    seen.clear();
    frames(600);
    // Twelve frames last about 0.2 s, enough for several changes at 0.05 s a picture.
    for (int n = 0; n < 12; ++n) {
        frames(1);
        if (seen.empty() || seen.back() != shown()) seen.push_back(shown());
    }
    EXPECT_GE(seen.size(), 3u);
    sprite->stopAction(forever);
    const int at = shown();
    frames(10);
    EXPECT_EQ(shown(), at);
}

TEST_F(AnimateTest, FramesFromFiles) {
    writePicture("a.png");
    writePicture("b.png");
    auto* animation = eng::Animation::createWithFiles(
        {writableDir + "a.png", writableDir + "missing.png", writableDir + "b.png"}, 0.1f);
    // Only two of the three paths were written. The missing one leaves no gap, so index 1 is the
    // second picture that loaded, and the duration counts two frames, not three.
    ASSERT_EQ(animation->getFrames().size(), 2u) << "a picture that cannot be loaded is left out";
    EXPECT_EQ(animation->getFrames()[1].rect, eng::Rect(0, 0, 2, 2));
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.2f);
    EXPECT_EQ(eng::Animate::create(nullptr), nullptr);
    // An animation on a node that is not a sprite does nothing harmful.
    node->runAction(eng::Animate::create(animation));
    // The plain node has no picture to change, but the action must still run out its time and
    // leave.
    frames(framesFor(0.2f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace actions_test
