#pragma once
// One participant of an online match: the local player (`meInfo`) or the opponent (`enemyInfo`).
#include <cstdint>
#include <string>

#include "engine/core/Ref.h"

class MultiPlayerInfo : public eng::Ref {
public:
    /// The start sides: the participant on side 0 moves first.
    static constexpr int32_t kFirstSide = 0;
    static constexpr int32_t kSecondSide = 6;
    static constexpr int32_t kNoSide = -1;

    /// A new record owned by the caller (count 1, not autoreleased): the bridge keeps it for its life.
    [[nodiscard]] static MultiPlayerInfo* createWithInfo(int32_t startSide, int32_t point,
                                                         const std::string& nation, const std::string& name);

    void setNation(const std::string& text) { nation = text; }
    void setName(const std::string& text) { name = text; }

    /// kFirstSide, kSecondSide, or kNoSide while it is not decided yet.
    int32_t startSide = kNoSide;
    /// Online match points; the local player's total is kept in the record file.
    int32_t point = 0;
    /// Nation code, also the name of the flag picture.
    std::string nation = "none";
    std::string name;

protected:
    MultiPlayerInfo() = default;
};
