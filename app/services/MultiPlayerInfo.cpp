/*
 * Makes one participant record from the given values without checking them; the caller must
 * release it.
 */
#include "app/services/MultiPlayerInfo.h"

MultiPlayerInfo* MultiPlayerInfo::createWithInfo(int32_t startSide, int32_t point, const std::string& nation,
                                                 const std::string& name) {
    auto* info = new MultiPlayerInfo();
    info->startSide = startSide;
    info->point = point;
    info->nation = nation;
    info->name = name;
    return info;
}
