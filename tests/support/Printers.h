#pragma once
// How test messages show the game's enums: by name and number ("Computer (5)").
#include <ostream>

#include "host/HostMessage.h"
#include "state/GameMode.h"
#include "state/TurnPhase.h"
#include "state/hGamehandler.h"

std::ostream& operator<<(std::ostream& out, GameMode mode);
std::ostream& operator<<(std::ostream& out, HostMessage message);
std::ostream& operator<<(std::ostream& out, TurnPhase phase);
std::ostream& operator<<(std::ostream& out, _saveGameDataKind kind);
std::ostream& operator<<(std::ostream& out, _achievementType type);
