/*
 * Drives a match on the board scene for tests, moving game time on in whole frames and looking at
 * the game's state between them. startMatch puts a scene up and, for local modes, goes through the
 * player count selection; the until helpers then run frames until the state a test needs is
 * reached. Dice faces and raw values go into the engine's one random queue, so they must be queued
 * before the frames that draw them. Pieces and overlays are looked up on the current board at each
 * call.
 */
#include "support/MatchFixture.h"

#include "app/services/hSound.h"
#include "hud/HudConstants.h"
#include "menu/PlayerSelectLayer.h"
#include "state/TurnPhase.h"

namespace support {

GameDriver::Options MatchFixture::sessionOptions() const {
    GameDriver::Options o = EngineTest::sessionOptions();
    o.drawing = false;
    return o;
}

void MatchFixture::SetUp() {
    EngineTest::SetUp();
    // The game loaded with the session holds its objects; a match needs no launch, but what the
    // launch gives them: the records (none here unless a test plants them) and the sounds.
    state()->gameData_Load();
    hSound::sharedInstand()->preload();
    played.clear();
    // The subscription is kept in a member so that recording lasts beyond SetUp.
    effects_ = driver().onAudio([this](const eng::AudioEvent& e) {
        if (e.kind == eng::AudioEvent::Kind::PLAY_EFFECT)
            played.push_back({director()->getGameTime(), e.path});
    });
}

void MatchFixture::startMatch(GameMode mode) {
    const bool local = isLocalMatch(mode);
    // A local match starts without its player count; the taps below choose it.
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
    // The buttons start at two players: 2 players take index 0, 4 players index 2.
    tapNode(select->countButtons[size_t(localPlayers(mode) - 2)]);
    tapButton(PlayerSelect::Play, select);
}

bool MatchFixture::until(const std::function<bool()>& done, double limit) {
    const double end = now() + limit;
    // The condition is tested before the clock, so one that already holds runs no frame, and one
    // met by the frame that passes the limit still counts.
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
    // Face 6 is queued as 5, and 5 % 6 + 1 gives 6 again.
    for (int f : faces) raw.push_back(f - 1);  // value % 6 + 1 shows the face
    eng::Random::queue(raw);
}

void MatchFixture::placePiece(int index, int cell) {
    PlayerInfo* p = piece(index);
    ASSERT_NE(p, nullptr);
    p->cellIndex = cell;
    // Target and current cell must agree, or the piece would not count as at rest.
    p->targetCell = cell;
    p->cellSlot = 0;
    p->ponSprite->setOpacity(255);
    p->ponSprite->setPosition(board()->cells[size_t(cell)]->position);
}

void MatchFixture::startSurvival() {
    // Set before the scene is created, so that the match starts with the tip's showings used up.
    state()->survivalPlayCount = Hud::kSurvivalTipShows;
    startMatch(GameMode::Survival);
    untilPlayerWaits();
}

int MatchFixture::addEnemy(int cell) {
    const size_t before = enemies().size();
    if (!board()->enemies().createEnemy(cell)) return -1;
    for (int k = 1; k <= 6; ++k) {
        PlayerInfo* e = piece(k);
        // Accepts a slot only if exactly one enemy was added.
        if (!e || e->cellIndex != cell || enemies().size() != before + 1) continue;
        e->targetCell = cell;
        return k;
    }
    return -1;
}

std::vector<PlayerInfo*> MatchFixture::enemies() const {
    std::vector<PlayerInfo*> out;
    for (int k = 1; k <= 6; ++k)
        if (PlayerInfo* e = piece(k)) out.push_back(e);
    return out;
}

PlayerInfo* MatchFixture::enemyOn(int cell) const {
    for (PlayerInfo* e : enemies())
        if (e->cellIndex == cell) return e;
    return nullptr;
}

int64_t MatchFixture::drawOf(int item) {
    static constexpr int64_t kRaw[6] = {46, 52, 40, 75, 0, 20};  // 20..38 gives 5 only when crowded
    return item >= 0 && item < 6 ? kRaw[item] : 99;
}

bool MatchFixture::untilPlayerWaits(double limit) {
    return until(
        [this] {
            // The phase alone does not tell whose throw it is, hence the turn check. Without a
            // board turn() is -1, so the panel lookup is never reached with a null board.
            return phase() == TurnPhase::WaitThrow && turn() == 0 &&
                   !board()->getChildByTag(BoardTag::TurnPanel);
        },
        limit);
}

void MatchFixture::tapNode(eng::Node* node) {
    ASSERT_TRUE(driver().tapNode(node)) << "no node to tap";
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
    // Slots run from 0 to 6; an empty slot gives nullptr, as does a missing board. The board keeps
    // ownership of the piece.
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

}  // namespace support
