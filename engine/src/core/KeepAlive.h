#pragma once
// Holds a node and all its ancestors for the length of a callback made on the node's behalf, so
// that the callback may take the node, or the popup holding it, out of the tree and still use it
// until it returns. Nothing is allocated for trees up to 32 levels deep.
#include <array>
#include <cstddef>
#include <vector>

#include "engine/core/Node.h"

namespace eng {

class KeepAlive {
public:
    explicit KeepAlive(Node* node) {
        for (Node* n = node; n; n = n->getParent()) {
            n->retain();
            if (count_ < near_.size())
                near_[count_++] = n;
            else
                far_.push_back(n);
        }
    }
    ~KeepAlive() {
        // The node first, then outwards: each release matches one retain above, whatever the
        // callback did to the tree meanwhile.
        for (size_t i = 0; i < count_; ++i) near_[i]->release();
        for (Node* n : far_) n->release();
    }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    std::array<Node*, 32> near_;  // the first count_ entries are set
    size_t count_ = 0;
    std::vector<Node*> far_;
};

}  // namespace eng
