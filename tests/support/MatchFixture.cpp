#include "support/MatchFixture.h"

#include <fstream>
#include <sstream>

#include "app/AppMain.h"
#include "engine/backend/Backend.h"
#include "hud/HudConstants.h"
#include "menu/PlayerSelectLayer.h"

namespace support {

void MatchFixture::SetUp() {
    EngineTest::SetUp();
    // The application object holds the game's single objects; a match needs no launch.
    torvanelLibraryLoaded();
    played.clear();
    audio.clear();
    hostCalls.clear();
    eng::SimpleAudio::getInstance()->setObserver([this](const eng::AudioEvent& e) {
        audio.push_back(e);
        if (e.kind == eng::AudioEvent::Kind::PLAY_EFFECT)
            played.push_back({director()->getGameTime(), e.path});
    });
    // The linked backend's devices: headless here.
    director()->setRenderDevice(eng::createDefaultRenderDevice());
    director()->setDrawingEnabled(false);
}

void MatchFixture::TearDown() {
    // The scene goes first, then the game's single objects (the popups closing with the scene
    // still reach the bridge).
    torvanelDestroyApplication();
    EngineTest::TearDown();
}

void MatchFixture::startMatch(GameMode mode) {
    const bool local = isLocalMatch(mode);
    state()->gameMode = local ? GameMode::LocalUnchosen : mode;
    if (runningScene())
        director()->replaceScene(TorvanelScene::scene());
    else
        director()->runWithScene(TorvanelScene::scene());
    frames(1);
    if (!local) {
        advance(Hud::kRetryDelay);
        return;
    }
    until([this] { return findFirst<PlayerSelectLayer>() != nullptr; }, 1.0);
    PlayerSelectLayer* select = findFirst<PlayerSelectLayer>();
    if (!select) return;
    tapNode(select->countButtons[size_t(localPlayers(mode) - 2)]);
    tapButton(PlayerSelect::Play, select);
}

bool MatchFixture::until(const std::function<bool()>& done, double limit) {
    const double end = now() + limit;
    while (!done()) {
        if (now() > end) return false;
        frames(1);
    }
    return true;
}

bool MatchFixture::untilWaiting(double limit) {
    return until([this] { return phase() == TurnPhase::WaitThrow; }, limit);
}

void MatchFixture::queueDice(const std::vector<int>& faces) {
    std::vector<int64_t> raw;
    for (int f : faces) raw.push_back(f - 1);  // value % 6 + 1 shows the face
    eng::Random::queue(raw);
}

void MatchFixture::placePiece(int index, int cell) {
    PlayerInfo* p = piece(index);
    ASSERT_NE(p, nullptr);
    p->cellIndex = cell;
    p->targetCell = cell;
    p->cellSlot = 0;
    p->ponSprite->setOpacity(255);
    p->ponSprite->setPosition(board()->cells[size_t(cell)]->position);
}

void MatchFixture::tapNode(eng::Node* node) {
    ASSERT_NE(node, nullptr);
    eng::Size s = node->getContentSize();
    eng::Vec2 at = node->convertToWorldSpace(eng::Vec2(s.width * 0.5f, s.height * 0.5f));
    tap(at.x, at.y);
}

eng::MenuItem* MatchFixture::buttonWithId(int id, eng::Node* root) const {
    for (eng::Node* n : allNodes(root))
        if (auto* item = dynamic_cast<eng::MenuItem*>(n); item && item->getUserValue() == id) return item;
    return nullptr;
}

void MatchFixture::tapButton(int id, eng::Node* root) {
    tapNode(buttonWithId(id, root));
}

PlayerInfo* MatchFixture::piece(int index) const {
    return board() && index >= 0 && index < 7 ? board()->pons[size_t(index)].get() : nullptr;
}

size_t MatchFixture::countTag(int tag) const {
    return board() ? findAllByTag(tag, board()).size() : 0;
}

std::vector<double> MatchFixture::timesOf(const std::string& path) const {
    std::vector<double> out;
    for (const auto& p : played)
        if (p.path == path) out.push_back(p.time);
    return out;
}

std::string MatchFixture::record(const std::string& key) const {
    std::ifstream in(writableDir + hGamehandler::kRecordFile);
    std::stringstream text;
    text << in.rdbuf();
    std::optional<eng::ValueMap> map = eng::plist::parseDictionary(text.str());
    if (!map) return {};
    auto it = map->find(key);
    return it == map->end() ? std::string() : it->second.asString();
}

}  // namespace support
