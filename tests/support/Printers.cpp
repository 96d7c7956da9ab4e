/*
 * Streams enum values as a label followed by the number, which keeps failed comparisons readable.
 * Each operator chooses its label and leaves the writing to one shared template, where a null
 * label becomes "?". Enums without a name table share a fixed label and are told apart by the
 * number.
 */
#include "support/Printers.h"

namespace {

template <class E>
std::ostream& named(std::ostream& out, const char* name, E value) {
    return out << (name ? name : "?") << " (" << static_cast<int>(value) << ")";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, GameMode mode) {
    static constexpr const char* kNames[] = {"Menu",   "LocalUnchosen", "Local2",   "Local3",
                                             "Local4", "Computer",      "Survival", "Online"};
    const int i = static_cast<int>(mode);
    return named(out, i >= 0 && i < 8 ? kNames[i] : nullptr, mode);
}

std::ostream& operator<<(std::ostream& out, HostMessage message) {
    return named(out, "host message", message);
}

std::ostream& operator<<(std::ostream& out, TurnPhase phase) {
    static constexpr const char* kNames[] = {"OpponentRematch", "Rematch",       "None",   "Built",
                                             "Sleeping",        "WaitThrow",     "Thrown", "Moving",
                                             "OpponentThrow",   "OpponentMoved", "Over"};
    // Phases begin at -2, hence the shift: WaitThrow is 3 and reads index 5. The table must keep
    // the enum's order.
    const int i = static_cast<int>(phase) + 2;
    return named(out, i >= 0 && i < 11 ? kNames[i] : nullptr, phase);
}

std::ostream& operator<<(std::ostream& out, _saveGameDataKind kind) {
    return named(out, "save kind", kind);
}

std::ostream& operator<<(std::ostream& out, _achievementType type) {
    return named(out, "achievement", type);
}
