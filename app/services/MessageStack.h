#pragma once
// One queued online event: a code 200..207 (OnlineEvent) with its value, waiting for the board
// scene.
#include <cstdint>

#include "app/services/OnlineEvent.h"
#include "engine/core/Ref.h"

class MessageStack : public eng::Ref {
public:
    /// A new record owned by the caller (count 1, not autoreleased), position 0.
    [[nodiscard]] static MessageStack* createWithStack(int32_t code, int32_t value);
    [[nodiscard]] static MessageStack* createWithStack(OnlineEvent event, int32_t value) {
        return createWithStack(static_cast<int32_t>(event), value);
    }

    int32_t eventCode = 0;
    /// The opponent's throw for the dice event, otherwise 0.
    int32_t eventValue = 0;
    int32_t eventPosition = 0;

protected:
    MessageStack() = default;
};
