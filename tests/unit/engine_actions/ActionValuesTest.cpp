// Each interval action's value at the start, part-way and at the end; the end must be exact.
#include <cmath>
#include <functional>
#include <vector>

#include "ActionFixture.h"

namespace actions_test {
namespace {

using eng::Vec2;
using Values = std::vector<float>;

// Checks a node property against a formula while an action runs. Each row gives a factory for the
// action, a reader that turns the property into a list of floats, and the values expected at a
// time parameter. One test runs every row: it compares before the first frame, at chosen frames
// within a tolerance, and at the end exactly. The formulas assume the start state that the test
// sets, so a change to scale 1.5 or opacity 105 there means changing the rows too.
struct ValueCase {
    const char* name;
    std::function<eng::FiniteTimeAction*()> make;
    std::function<Values(eng::Node*)> read;
    // At t = 1 the result is compared with no tolerance, so many rows return the target itself
    // there: 10 + 100.3f need not round to the same float as 110.3f.
    std::function<Values(float t)> expected;  // the value at time parameter t in [0, 1]
    // Byte properties use 0.51, which is half a step for rounding to the nearest value plus a
    // little slack.
    float tolerance;                          // for the part-way values (rounded bytes)
    // Runs after the common set-up and before the action starts, so it can replace the start state
    // for one row. Null means there is nothing to add.
    std::function<void(eng::Node*)> prepare = nullptr;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

Values position(eng::Node* n) {
    return {n->getPositionX(), n->getPositionY()};
}
Values scale(eng::Node* n) {
    return {n->getScaleX(), n->getScaleY()};
}
Values opacity(eng::Node* n) {
    return {float(n->getOpacity())};
}
Values rotation(eng::Node* n) {
    return {n->getRotation()};
}
Values color(eng::Node* n) {
    return {float(n->getColor().r), float(n->getColor().g), float(n->getColor().b)};
}
// Visibility as 1 or 0, so that it goes through the same comparison as the other properties.
Values visible(eng::Node* n) {
    return {n->isVisible() ? 1.f : 0.f};
}

// Height above the straight path. The time is folded into a phase from 0 to 1 within the current
// jump, and the parabola is 0 at both ends and equal to the height in the middle. With 2 jumps of
// height 50, t = 0.25 gives phase 0.5 and 50; t = 1 gives phase 0 and no height.
float hop(float t, int jumps, float height) {
    const float phase = std::fmod(t * float(jumps), 1.f);
    return 4.f * height * phase * (1.f - phase);
}

// The fixture node starts at (10, 20), scale 1.5, opacity 105, rotation 0, white, visible.
const ValueCase kCases[] = {
    {"MoveTo", [] { return eng::MoveTo::create(1.f, Vec2(110.3f, -80.7f)); }, position,
     [](float t) {
         return t >= 1 ? Values{110.3f, -80.7f} : Values{10 + 100.3f * t, 20 - 100.7f * t};
     },
     1e-3f},
    {"MoveBy", [] { return eng::MoveBy::create(1.f, Vec2(30.1f, 40.7f)); }, position,
     [](float t) {
         // Needs no case for the end: a relative move has to finish on the start plus the delta,
         // and that is the sum computed here.
         return Values{10 + 30.1f * t, 20 + 40.7f * t};
     },
     1e-3f},
    {"JumpBy", [] { return eng::JumpBy::create(1.f, Vec2(100, 0), 50, 2); }, position,
     [](float t) {
         return Values{10 + 100 * t, 20 + hop(t, 2, 50)};
     },
     1e-3f},
    {"JumpTo", [] { return eng::JumpTo::create(1.f, Vec2(0.3f, 0.7f), 30, 1); }, position,
     [](float t) {
         // The slopes are target minus start, 0.3 - 10 and 0.7 - 20, with the hop added on y.
         return t >= 1 ? Values{0.3f, 0.7f} : Values{10 - 9.7f * t, 20 - 19.3f * t + hop(t, 1, 30)};
     },
     1e-3f},
    {"ScaleTo", [] { return eng::ScaleTo::create(1.f, 2.f, 3.3f); }, scale,
     [](float t) {
         return t >= 1 ? Values{2.f, 3.3f} : Values{1.5f + 0.5f * t, 1.5f + 1.8f * t};
     },
     1e-4f},
    {"ScaleBy multiplies the start scale", [] { return eng::ScaleBy::create(1.f, 2.f, 0.5f); }, scale,
     [](float t) {
         // The factors apply to the start scale: 1.5 * 2 = 3 and 1.5 * 0.5 = 0.75, so the changes
         // are +1.5 and -0.75.
         return t >= 1 ? Values{3.f, 0.75f} : Values{1.5f + 1.5f * t, 1.5f - 0.75f * t};
     },
     1e-4f},
    {"FadeTo", [] { return eng::FadeTo::create(1.f, 5); }, opacity,
     [](float t) { return Values{105 - 100 * t}; }, 0.51f},
    {"FadeIn", [] { return eng::FadeIn::create(1.f); }, opacity,
     [](float t) { return Values{105 + 150 * t}; }, 0.51f},
    {"FadeOut", [] { return eng::FadeOut::create(1.f); }, opacity,
     [](float t) { return Values{105 - 105 * t}; }, 0.51f},
    {"RotateTo", [] { return eng::RotateTo::create(1.f, 90.f); }, rotation,
     [](float t) { return Values{90 * t}; }, 1e-3f},
    {"RotateTo the short way round", [] { return eng::RotateTo::create(1.f, 270.f); }, rotation,
     [](float t) { return t >= 1 ? Values{270.f} : Values{-90 * t}; }, 1e-3f},
    {"RotateTo across 360", [] { return eng::RotateTo::create(1.f, 10.f); }, rotation,
     [](float t) { return t >= 1 ? Values{10.f} : Values{350 + 20 * t}; }, 1e-3f,
     [](eng::Node* n) { n->setRotation(350.f); }},
    {"RotateBy", [] { return eng::RotateBy::create(1.f, 720.f); }, rotation,
     [](float t) { return Values{720 * t}; }, 1e-3f},
    {"TintTo", [] { return eng::TintTo::create(1.f, 0, 100, 255); }, color,
     [](float t) {
         return Values{255 - 255 * t, 255 - 155 * t, 255};
     },
     0.51f},
    {"Place", [] { return eng::Place::create(Vec2(-3, 4)); }, position,
     [](float t) {
         // An instant action is asked only for t = 0 and t = 1: untouched before the first frame,
         // on the target after it.
         return t > 0 ? Values{-3, 4} : Values{10, 20};
     },
     0},
    {"Hide", [] { return eng::Hide::create(); }, visible, [](float t) { return Values{t > 0 ? 0.f : 1.f}; },
     0},
    {"Show", [] { return eng::Show::create(); }, visible, [](float t) { return Values{t > 0 ? 1.f : 0.f}; },
     0, [](eng::Node* n) { n->setVisible(false); }},
};

class ActionValues : public ActionFixture, public ::testing::WithParamInterface<ValueCase> {};

// The size check keeps the index in range. A failed ASSERT leaves only this helper, so the calling
// test goes on.
void expectNear(const Values& got, const Values& want, float tol, const char* when) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << when << " component " << i;
}

TEST_P(ActionValues, StartsFromTheCurrentStateAndEndsExactlyOnTheTarget) {
    const ValueCase& c = GetParam();
    node->setScale(1.5f);
    node->setOpacity(105);
    if (c.prepare) c.prepare(node);
    eng::RefPtr<eng::FiniteTimeAction> action(c.make());  // kept to look at after it is done
    node->runAction(action.get());
    const float duration = action->getDuration();
    // Starting an action may record the node's state but must not change it yet.
    expectNear(c.read(node), c.expected(0.f), 1e-6f, "before the first frame");

    if (duration > 0) {
        int done = 0;
        // Frame totals since the start, not steps, hence the difference below. The last one must
        // stay short of the shortest timed row, and those all last 1 s.
        for (int n : {1, 17, 30, 45}) {
            frames(n - done);
            done = n;
            expectNear(c.read(node), c.expected(tAfter(n, duration)), c.tolerance, "part-way");
            EXPECT_FALSE(action->isDone());
        }
        // Leaves exactly one frame to go, which pins the end to a single frame: not done before
        // it, done after it.
        frames(framesFor(duration) - done - 1);
        EXPECT_FALSE(action->isDone()) << "one frame before the end";
        frames(1);
    } else {
        frames(1);  // an instant action completes in the frame it starts
    }
    EXPECT_TRUE(action->isDone());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    const Values end = c.read(node), want = c.expected(1.f);
    ASSERT_EQ(end.size(), want.size());
    // No tolerance here, whatever the row allows part-way: the final value must be the target and
    // not a rounded interpolation.
    for (size_t i = 0; i < end.size(); ++i) EXPECT_EQ(end[i], want[i]) << "end component " << i;
    frames(3);
    EXPECT_EQ(c.read(node), end) << "a finished action leaves the target alone";
}

INSTANTIATE_TEST_SUITE_P(EachAction, ActionValues, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ValueCase>& tested) {
                             std::string s;
                             // Strips spaces and punctuation for the test name, so "RotateTo
                             // across 360" becomes "RotateToacross360". Two rows that differ only
                             // in punctuation would clash.
                             for (const char* p = tested.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) s += *p;
                             return s;
                         });

}  // namespace
}  // namespace actions_test
