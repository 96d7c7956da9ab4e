#pragma once
// What a fuzz program playing the whole game looks at on the screen: the buttons a player could
// tap, and how many result screens show.
#include <vector>

#include "engine/Engine.h"
#include "hud/ResultLayer.h"

namespace fuzz {

/// Whether the node and every ancestor are visible.
inline bool shown(eng::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

/// The enabled buttons shown under `node`, in drawing order.
inline void buttons(eng::Node* node, std::vector<eng::Node*>& out) {
    if (!node->isVisible()) return;
    auto* item = dynamic_cast<eng::MenuItem*>(node);
    if (item && item->isEnabled() && shown(item)) out.push_back(item);
    for (eng::Node* child : node->getChildren()) buttons(child, out);
}

/// The result screens under `node`.
inline int resultScreens(eng::Node* node) {
    int n = dynamic_cast<ResultLayer*>(node) ? 1 : 0;
    for (eng::Node* child : node->getChildren()) n += resultScreens(child);
    return n;
}

}  // namespace fuzz
