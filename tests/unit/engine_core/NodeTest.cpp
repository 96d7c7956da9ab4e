// The node tree: drawing order, tags, removal with and without clean-up, cascading colour and
// opacity, transforms, lifecycle order and changes of the tree while it is being walked.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "CoreFixtures.h"

using namespace eng;
using fixture::joined;
using fixture::Probe;

namespace {

// Joins the children's names in the order the parent keeps them. The cast is unchecked, so call it
// only on parents whose children are all probes.
std::string childNames(const Node* parent) {
    std::string out;
    for (Node* c : parent->getChildren()) out += static_cast<Probe*>(c)->name();
    return out;
}

// Adds nothing to CoreTest; the name groups the node tests. The scene is already running, so a
// node added to it enters at once, while a tree built apart from it does not.
class NodeTest : public fixture::CoreTest {};

}  // namespace

TEST_F(NodeTest, ChildrenSortByZOrderWithTiesInArrivalOrder) {
    // The expected string lists the children from first to last drawn, after all additions and
    // then all moves.
    struct Case {
        const char* name;
        std::vector<std::pair<char, int>> adds;   // child name, z-order
        std::vector<std::pair<char, int>> moves;  // setLocalZOrder afterwards
        const char* expected;
    };
    // In "mixed z" b and e share -1, c has 0, a and d share 1, and each pair keeps its arrival
    // order: "becad". Setting a z-order counts as a new arrival even if the value stays the same,
    // so giving a its old 0 again puts it behind b and c: "bca".
    const Case cases[] = {
        {"equal z keep arrival", {{'a', 0}, {'b', 0}, {'c', 0}}, {}, "abc"},
        {"mixed z", {{'a', 1}, {'b', -1}, {'c', 0}, {'d', 1}, {'e', -1}}, {}, "becad"},
        {"rising z in arrival order", {{'a', -1}, {'b', 0}, {'c', 0}, {'d', 2}}, {}, "abcd"},
        {"lower z after a rising run", {{'a', 0}, {'b', 2}, {'c', 2}, {'d', 1}}, {}, "adbc"},
        {"same z again moves behind its equals", {{'a', 0}, {'b', 0}, {'c', 0}}, {{'a', 0}}, "bca"},
        {"lowered below all", {{'a', 0}, {'b', 0}, {'c', 0}}, {{'c', -1}}, "cab"},
        {"raised among equals", {{'a', 0}, {'b', 2}, {'c', 2}}, {{'a', 2}}, "bca"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        // Finds a probe again by its letter for the moves. The pointers own nothing; the parent
        // keeps the probes alive.
        std::map<char, Probe*> byName;
        for (auto [n, z] : c.adds) {
            byName[n] = Probe::create(std::string(1, n));
            parent->addChild(byName[n], z);
        }
        for (auto [n, z] : c.moves) byName[n]->setLocalZOrder(z);
        EXPECT_EQ(childNames(parent), c.expected);
    }
}

TEST_F(NodeTest, VisitDrawsNegativeChildrenFirstThenTheNodeThenTheRest) {
    Probe* p = Probe::create("p", &log);
    // The children are added out of drawing order on purpose, so the result can come only from
    // their z-orders.
    p->addChild(Probe::create("a", &log), 1);
    p->addChild(Probe::create("b", &log), -1);
    p->addChild(Probe::create("c", &log), 0);
    Probe* hidden = Probe::create("h", &log);
    // Hiding a node must also hide what is below it: hc is visible itself, but neither h nor hc
    // may appear in the log.
    hidden->addChild(Probe::create("hc", &log));
    hidden->setVisible(false);
    p->addChild(hidden, 2);
    DrawContext ctx(nullptr);
    // Visits the tree directly, without the director or a running scene. Nothing has entered, so
    // the log holds draw entries alone. Child b at -1 comes before its parent, c at 0 after it.
    p->visit(ctx, Affine::identity());
    EXPECT_EQ(joined(log), "b:draw p:draw c:draw a:draw");
}

TEST_F(NodeTest, FindAndRemoveByTag) {
    // Each operation runs on a fresh parent with four probes; remaining lists the survivors in
    // alphabetical order.
    struct Case {
        const char* name;
        std::function<void(Node*)> op;
        const char* remaining;
    };
    // Tag 2 is on both b and c. Removing by tag takes the first in drawing order, b, and leaves
    // "acd"; removing all of the tag takes both and leaves "ad".
    const Case cases[] = {
        {"first of a tag, drawing order", [](Node* p) { p->removeChildByTag(2); }, "acd"},
        {"every one of a tag", [](Node* p) { p->removeAllChildrenByTag(2); }, "ad"},
        {"unknown tag does nothing", [](Node* p) { p->removeChildByTag(9); }, "abcd"},
        {"all", [](Node* p) { p->removeAllChildren(); }, ""},
        {"from parent", [](Node* p) { p->getChildByTag(3)->removeFromParent(); }, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        parent->addChild(Probe::create("a"), 0, 1);
        parent->addChild(Probe::create("c"), 1, 2);
        parent->addChild(Probe::create("b"), 0, 2);  // drawn before c: lower z
        parent->addChild(Probe::create("d"), 1, 3);
        // Node c was added before b, so a search in order of arrival would give c. The answer b
        // shows that the lookup follows the drawing order.
        EXPECT_EQ(static_cast<Probe*>(parent->getChildByTag(2))->name(), "b");
        EXPECT_EQ(parent->getChildByTag(7), nullptr);
        c.op(parent);
        std::string names = childNames(parent);
        // Sorted because this test is about who is left, not about the order, which the z-order
        // test covers.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.remaining);
    }
}

TEST_F(NodeTest, RemovalWithCleanupStopsTimersAndActionsOfTheSubtreeWithoutItTheyWaitForReentry) {
    // Both passes run the same steps, so the expected values differ only through the clean-up
    // flag.
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "cleanup" : "no cleanup");
        int fired = 0;
        // The scene gives up its reference on removal. This one keeps the child, and through it
        // the grandchild, alive so that both can be inspected and added again.
        RefPtr<Node> child(Node::create());
        Node* grandchild = Node::create();
        child->addChild(grandchild);
        scene->addChild(child.get(), 0, 5);
        // Timer and action sit on the grandchild, not on the node being removed, to show that the
        // effect reaches the whole subtree.
        grandchild->schedule([&](float) { ++fired; }, 0.f, "tick");
        grandchild->runAction(RepeatForever::create(MoveBy::create(1.f, Vec2(10, 0))));
        frames(2);
        EXPECT_EQ(fired, 2);

        scene->removeChildByTag(5, cleanup);
        EXPECT_FALSE(grandchild->isRunning());
        frames(3);
        EXPECT_EQ(fired, 2) << "a detached node's timers do not run";
        // Without clean-up the timer and the action are still registered but paused; with it they
        // are gone for good.
        EXPECT_EQ(grandchild->isScheduled("tick"), !cleanup);
        EXPECT_EQ(grandchild->getNumberOfRunningActions(), cleanup ? 0u : 1u);

        scene->addChild(child.get());
        // Taken after the re-entry and before any further frame, so a larger x later on can come
        // only from the action having resumed.
        const float x = grandchild->getPositionX();
        frames(2);
        // Two ticks came before the removal. Without clean-up the two frames after the re-entry
        // add two more, 4 in all; with it the count stays at 2.
        EXPECT_EQ(fired, cleanup ? 2 : 4);
        EXPECT_EQ(grandchild->getPositionX() > x, !cleanup);
        // Leaves the scene empty for the second pass, which adds its own child under the same tag.
        scene->removeAllChildren();
    }
}

TEST_F(NodeTest, AddChildRefusesNodesThatHaveAParentAndCycles) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->addChild(b);
    b->addChild(c);
    // Node a has no parent, so here just the check for a cycle can refuse it. Adding a to itself,
    // below, is the shortest cycle.
    c->addChild(a);  // would make a cycle
    a->addChild(a);
    scene->addChild(b);  // b already has a parent
    // The refused calls leave everything as it was: the chain is still a, b, c, and neither the
    // scene nor c has gained a child.
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(c->getChildrenCount(), 0u);
}

TEST_F(NodeTest, OpacityAndColourCascadeThroughCascadingParents) {
    // The grand, parent and child values serve both as opacities and as the red parts of the
    // colours, so one expected number covers both.
    struct Case {
        const char* name;
        uint8_t grand, parent, child;
        bool parentCascades;
        uint8_t expected;
    };
    // Values multiply as fractions of 255 and round down: 128 x 128 / 255 = 64. If the parent does
    // not cascade, the child shows its own 255, cut off from the grandparent's 100 as well as from
    // the parent's 128.
    const Case cases[] = {
        {"all opaque", 255, 255, 255, true, 255},
        {"half of half", 255, 128, 128, true, 64},
        {"grandparent reaches through", 0, 255, 255, true, 0},
        {"a parent that does not cascade stops it", 100, 128, 255, false, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* g = Node::create();
        Node* p = Node::create();
        Node* ch = Node::create();
        g->addChild(p);
        p->addChild(ch);
        g->setOpacity(c.grand);
        p->setOpacity(c.parent);
        ch->setOpacity(c.child);
        // The flag belongs to the node that passes its values on, so it is switched on the parent
        // and not on the child.
        p->setCascadeOpacityEnabled(c.parentCascades);
        p->setCascadeColorEnabled(c.parentCascades);
        g->setColor(Color3B(c.grand, 255, 0));
        p->setColor(Color3B(c.parent, 255, 255));
        ch->setColor(Color3B(c.child, 128, 255));
        EXPECT_EQ(ch->getDisplayedOpacity(), c.expected);
        // Cascading changes what is displayed; the child's own opacity stays as it was set.
        EXPECT_EQ(ch->getOpacity(), c.child);
        const Color3B shown = ch->getDisplayedColor();
        EXPECT_EQ(shown.r, c.expected);
        EXPECT_EQ(shown.g, 128);
        // Blue is 0 at the grandparent alone, so this channel shows whether the grandparent's
        // colour gets through the parent.
        EXPECT_EQ(shown.b, c.parentCascades ? 0 : 255);
    }
}

// The displayed colour and opacity are kept between frames: every change that moves them, made
// after they were read, shows in the next read. Opacities of 200, 150 and 100 down the chain
// round down nearest ancestor first: 100 x 150 / 255 = 58, then 58 x 200 / 255 = 45.
TEST_F(NodeTest, DisplayedColourAndOpacityFollowEveryChangeAfterTheyWereRead) {
    // Opacity and red are expected separately because a change may move just one of them: fading
    // the grandparent takes the opacity to 0 while red stays 45.
    struct Case {
        const char* name;
        std::function<void(Node* g, Node* p, Node* ch, Node* other)> change;
        uint8_t opacity;
        uint8_t red;
    };
    const Case cases[] = {
        {"nothing changes", [](Node*, Node*, Node*, Node*) {}, 45, 45},
        {"the grandparent fades out", [](Node* g, Node*, Node*, Node*) { g->setOpacity(0); }, 0, 45},
        {"the parent turns black", [](Node*, Node* p, Node*, Node*) { p->setColor(Color3B::kBlack); }, 45, 0},
        {"the parent stops cascading",
         [](Node*, Node* p, Node*, Node*) {
             p->setCascadeOpacityEnabled(false);
             p->setCascadeColorEnabled(false);
         },
         100, 100},
        {"the child moves under an opaque parent",
         [](Node*, Node*, Node* ch, Node* other) {
             // Removal gives up the old parent's reference; this one carries the child over until
             // the new parent holds it. The new parent is opaque and white, so the child shows its
             // own 100.
             RefPtr<Node> keep(ch);
             ch->removeFromParent(false);
             other->addChild(ch);
         },
         100, 100},
        {"the child is taken out of the tree",
         [](Node*, Node*, Node* ch, Node*) {
             ch->retain();  // held past the test's own frame by the case's release below
             ch->removeFromParent(false);
             ch->autorelease();
         },
         100, 100},
        {"the parent goes while the child is held elsewhere",
         [](Node*, Node* p, Node* ch, Node*) {
             // The drain below also gives up the pool's reference to the child, so this retain is
             // what keeps it alive. The autorelease afterwards hands that reference to the pool,
             // and the child goes with a later drain.
             ch->retain();
             p->removeFromParent(false);
             AutoreleasePool::drain();  // the parent's last reference: it goes, the child stays
             ch->autorelease();
         },
         100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* g = Node::create();
        Node* p = Node::create();
        Node* ch = Node::create();
        Node* other = Node::create();
        scene->addChild(g);
        scene->addChild(other);
        g->addChild(p);
        p->addChild(ch);
        g->setOpacity(200);
        p->setOpacity(150);
        ch->setOpacity(100);
        g->setColor(Color3B(200, 255, 255));
        p->setColor(Color3B(150, 255, 255));
        ch->setColor(Color3B(100, 255, 255));
        // Asserted, not merely expected: the case means nothing unless the value was read, and was
        // right, before the change.
        ASSERT_EQ(ch->getDisplayedOpacity(), 45);  // read once: kept from here on
        ASSERT_EQ(ch->getDisplayedColor().r, 45);
        c.change(g, p, ch, other);
        EXPECT_EQ(ch->getDisplayedOpacity(), c.opacity);
        EXPECT_EQ(ch->getDisplayedColor().r, c.red);
        scene->removeAllChildren();
    }
}

// The transform to the parent is kept between frames: each setter, used after it was read, shows
// in the next read, the same as on a node that was set up that way from the start.
TEST_F(NodeTest, TransformFollowsEverySetterAfterItWasRead) {
    struct Case {
        const char* name;
        std::function<void(Node*)> change;
    };
    const Case cases[] = {
        {"position", [](Node* n) { n->setPosition(30, 40); }},
        {"x alone", [](Node* n) { n->setPositionX(-7); }},
        {"anchor", [](Node* n) { n->setAnchorPoint(Vec2(1, 0.25f)); }},
        {"content size", [](Node* n) { n->setContentSize(Size(50, 8)); }},
        {"scale", [](Node* n) { n->setScale(3, 0.5f); }},
        {"rotation", [](Node* n) { n->setRotation(30); }},
        {"anchor ignored", [](Node* n) { n->setIgnoreAnchorPointForPosition(true); }},
    };
    // Used for both nodes of a case, so they differ only in whether the transform was read before
    // the change.
    auto setUp = [](Node* n) {
        n->setContentSize(Size(20, 10));
        n->setAnchorPoint(Vec2(0.5f, 0.5f));
        n->setPosition(100, 50);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        setUp(n);
        const Vec2 before = n->convertToWorldSpace(Vec2(3, 4));  // read once: kept from here on
        c.change(n);
        // This node is changed before its transform is first read, so it cannot hold an outdated
        // value and serves as the reference.
        Node* fresh = Node::create();
        setUp(fresh);
        c.change(fresh);
        const Vec2 got = n->convertToWorldSpace(Vec2(3, 4)), want = fresh->convertToWorldSpace(Vec2(3, 4));
        EXPECT_NEAR(got.x, want.x, 1e-4f);
        EXPECT_NEAR(got.y, want.y, 1e-4f);
        // Keeps a case from passing for nothing: if the change did not move the point, an outdated
        // transform would give the right answer too. Moving to (30, 40), for example, takes it
        // from (93, 49) to (23, 39).
        EXPECT_FALSE(got == before) << "the change moved the point";
    }
}

TEST_F(NodeTest, TransformsConvertBetweenSpacesAndBoundTheNode) {
    // The box is in the parent's space. The world point is written as if the parent stood at the
    // origin; the loop adds the parent's position.
    struct Case {
        const char* name;
        Vec2 pos, anchor;
        float scale, rotation;
        bool ignoreAnchor;
        Rect box;
        Vec2 local, world;
    };
    // The node is 20 x 10. In the quarter turn, local (20, 5) lies 10 to the right of the centre,
    // and clockwise that becomes 10 below it: (100, 40). In the last row the position names the
    // unscaled corner, so the anchor is at (110, 55); doubling the size about it moves the corner
    // to (110 - 20, 55 - 10) = (90, 45).
    const Case cases[] = {
        {"corner anchor", {100, 50}, {0, 0}, 1, 0, false, {100, 50, 20, 10}, {5, 5}, {105, 55}},
        {"centre anchor", {100, 50}, {.5f, .5f}, 1, 0, false, {90, 45, 20, 10}, {0, 0}, {90, 45}},
        {"scaled about the anchor",
         {100, 50},
         {.5f, .5f},
         2,
         0,
         false,
         {80, 40, 40, 20},
         {20, 10},
         {120, 60}},
        {"quarter turn clockwise", {100, 50}, {.5f, .5f}, 1, 90, false, {95, 40, 10, 20}, {20, 5}, {100, 40}},
        {"anchor ignored for position",
         {100, 50},
         {.5f, .5f},
         1,
         0,
         true,
         {100, 50, 20, 10},
         {0, 0},
         {100, 50}},
        {"ignored anchor still scales about it",
         {100, 50},
         {.5f, .5f},
         2,
         0,
         true,
         {90, 45, 40, 20},
         {0, 0},
         {90, 45}},
    };
    // Rotation goes through floating-point arithmetic, so points are compared with a tolerance and
    // not for equality.
    auto near = [](Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        // The parent is moved off the origin so that mixing up parent space and world space would
        // show.
        parent->setPosition(10, 20);
        Node* n = Node::create();
        parent->addChild(n);
        n->setContentSize(Size(20, 10));
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.pos);
        n->setScale(c.scale);
        n->setRotation(c.rotation);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        const Rect box = n->getBoundingBox();
        EXPECT_TRUE(near(box.origin, c.box.origin)) << box.origin.x << "," << box.origin.y;
        EXPECT_TRUE(near(Vec2(box.size.width, box.size.height), Vec2(c.box.size.width, c.box.size.height)));
        const Vec2 world = c.world + Vec2(10, 20);
        EXPECT_TRUE(near(n->convertToWorldSpace(c.local), world));
        // The way back: the same world point must give the local point again, so the inverse is
        // checked under scale and rotation too.
        EXPECT_TRUE(near(n->convertToNodeSpace(world), c.local));
    }
}

TEST_F(NodeTest, WorldAnchorPositionFollowsScaledParents) {
    Node* parent = Node::create();
    parent->setPosition(10, 20);
    parent->setScale(2.f);
    Node* child = Node::create();
    child->setContentSize(Size(30, 30));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(5, 5);
    parent->addChild(child);
    // The parent's scale applies to the child's position: 10 + 2 x 5 = 20 and 20 + 2 x 5 = 30. The
    // child's own size plays no part, since its anchor sits exactly at its position.
    EXPECT_EQ(child->getWorldAnchorPosition(), Vec2(20, 30));
    EXPECT_EQ(parent->convertToNodeSpace(Vec2(20, 30)), Vec2(5, 5));
}

TEST_F(NodeTest, TypeNameIsTheClassNameWithoutNamespace) {
    EXPECT_EQ(Node::create()->getTypeName(), "Node");
    EXPECT_EQ(Scene::create()->getTypeName(), "Scene");
    EXPECT_EQ(LayerColor::create(Color4B(0, 0, 0, 120))->getTypeName(), "LayerColor");
    // Probe lives in another namespace and declares no getTypeName of its own, so the name must
    // come from the object's actual type.
    EXPECT_EQ(Probe::create("x")->getTypeName(), "Probe");
}

TEST_F(NodeTest, EnterGoesParentsFirstExitChildrenFirst) {
    Probe* p = Probe::create("p", &log);
    p->addChild(Probe::create("c", &log));
    scene->addChild(p);
    EXPECT_EQ(joined(log), "p:enter c:enter");
    log.clear();
    p->removeFromParent(true);
    // All exits come before the first clean-up, and the two run in opposite directions: exit from
    // the children up, clean-up from the parent down.
    EXPECT_EQ(joined(log), "c:exit p:exit p:cleanup c:cleanup");
}

TEST_F(NodeTest, ChildMayRemoveItselfOrASiblingWhileTheTreeIsWalked) {
    Probe* p = Probe::create("p", &log);
    Probe* a = Probe::create("a", &log);
    Probe* b = Probe::create("b", &log);
    Probe* c = Probe::create("c", &log);
    p->addChild(a);
    p->addChild(b);
    p->addChild(c);
    // The hook runs while p is still walking its children, with b next in line. Node b leaves
    // before it was ever entered, so it logs a clean-up with neither an enter nor an exit.
    a->onEnterHook = [b](Probe*) { b->removeFromParent(); };
    // Here the node has already entered, so removing itself gives the full exit and clean-up.
    c->onEnterHook = [](Probe* self) { self->removeFromParent(); };
    scene->addChild(p);
    EXPECT_EQ(childNames(p), "a");
    EXPECT_EQ(joined(log), "p:enter a:enter b:cleanup c:enter c:exit c:cleanup");

    // The same from timers: one removes itself and its sibling's node in one frame.
    int siblingTicks = 0;
    Node* x = Node::create();
    Node* y = Node::create();
    scene->addChild(x);
    scene->addChild(y);
    x->schedule(
        [x, y](float) {
            // Node y is removed before its own timer, registered after this one, has had its turn.
            // It must not fire in this frame or the next, so siblingTicks stays 0.
            y->removeFromParent();
            x->removeFromParent();
        },
        0.f, "go");
    y->schedule([&](float) { ++siblingTicks; }, 0.f, "tick");
    frames(2);
    EXPECT_EQ(siblingTicks, 0);
    // The one child left is p from the first half; x and y are both gone.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

// Clean-up walks the children without holding them all, the last one first: a child's clean-up
// that takes away a sibling not yet walked (freeing it, or moving it elsewhere) must neither reach
// a freed node (the sanitizer build reports it) nor clean up one that now lives under another
// parent.
TEST_F(NodeTest, ChildMayTakeASiblingAwayWhileTheTreeIsCleanedUp) {
    struct Case {
        const char* name;
        bool moveElsewhere;  // b goes under another running node; otherwise it is freed
        const char* expected;
    };
    // The walk runs c, b, a, and the hook acts during c's turn. A freed b is cleaned up by its own
    // removal, then the walk goes on to a. A moved b logs an enter under its new parent and no
    // clean-up. It has no second exit, since all exits were over before the clean-up began.
    const Case cases[] = {
        {"the sibling is freed", false,
         "a:exit b:exit c:exit p:exit p:cleanup c:cleanup b:cleanup a:cleanup"},
        {"the sibling moves to another parent", true,
         "a:exit b:exit c:exit p:exit p:cleanup c:cleanup b:enter a:cleanup"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        log.clear();
        Node* elsewhere = Node::create();
        scene->addChild(elsewhere);
        Probe* p = Probe::create("p", &log);
        Probe* a = Probe::create("a", &log);
        Probe* b = Probe::create("b", &log);
        Probe* c = Probe::create("c", &log);
        for (Probe* child : {a, b, c}) p->addChild(child);
        scene->addChild(p);
        // Shows whether b was cleaned up: clean-up would stop this endless action, so it must
        // still be there after the move.
        b->runAction(RepeatForever::create(RotateBy::create(1.f, 90.f)));
        log.clear();
        const int before = Probe::alive();
        // Runs after "c:cleanup" is logged and before c's own clean-up goes on, so b has not been
        // reached yet.
        c->cleanupHook = [b, elsewhere, &k](Probe*) {
            if (!k.moveElsewhere) {
                b->removeFromParent();
                return;
            }
            // Holds b between leaving p and joining the other node. It is removed without clean-up
            // so that its action goes on.
            RefPtr<Node> keep(b);
            b->removeFromParent(false);
            elsewhere->addChild(b);
        };
        p->removeFromParent(true);
        // No frame runs in this test, so the references the pool has held since creation must be
        // dropped by hand before counting.
        AutoreleasePool::drain();
        EXPECT_EQ(joined(log), k.expected);
        if (k.moveElsewhere) {
            EXPECT_EQ(Probe::alive(), before - 3) << "p, a and c went; b lives on elsewhere";
            EXPECT_EQ(b->getNumberOfRunningActions(), 1u) << "its action was not stopped";
        } else {
            EXPECT_EQ(Probe::alive(), before - 4);
        }
        // Takes the moved b down as well. What it logs on the way is cleared at the start of the
        // next pass.
        elsewhere->removeFromParent();
        AutoreleasePool::drain();
    }
}

TEST_F(NodeTest, NodesLeftWithoutParentOrOwnerGoWithTheFrame) {
    const int before = Probe::alive();
    // Three kinds of owner: nobody but the pool, a RefPtr, and a parent. Only the first probe
    // should go when the frame ends.
    Probe::create("loose");
    RefPtr<Probe> kept(Probe::create("kept"));
    scene->addChild(Probe::create("child"));
    EXPECT_EQ(Probe::alive(), before + 3);
    // At least three, not exactly: other objects made since the last drain may be waiting in the
    // pool too.
    EXPECT_GE(AutoreleasePool::pending(), 3u);
    frames(1);
    // The drain at the end of the frame released all three probes once, which was fatal only for
    // "loose". The other two go as their owners let go of them below.
    EXPECT_EQ(Probe::alive(), before + 2);
    EXPECT_EQ(AutoreleasePool::pending(), 0u);
    kept = nullptr;
    scene->removeAllChildren();
    EXPECT_EQ(Probe::alive(), before);
}
