#pragma once

// The rules for a name typed for a new player. Names are UTF-8 in any script; they reach file
// names (the statistics logs) and the save, so control characters and the characters a path
// gives meaning to are taken out as they are typed, and the length is counted in characters.

#include <string>
#include <string_view>

namespace qm {

class TGamePlayers;

// The longest name, in characters (code points), not bytes.
inline constexpr size_t MaxPlayerNameLength = 20;
// The name the menu shows for nobody; no player may take it.
inline constexpr const char* GuestName = "guest";

// The typed text as a name: invalid UTF-8 bytes, control characters and path characters
// (< > : " / \ | ? *) dropped, blanks trimmed at both ends, cut after MaxPlayerNameLength
// characters.
std::string CleanPlayerName(std::string_view typed);

// Why a cleaned name cannot be given to a new player; Accepted when it can.
enum class TNameVerdict { Accepted, Empty, Guest, Taken, NoFreeSlot };
TNameVerdict JudgeNewPlayerName(const TGamePlayers& players, const std::string& cleanName);

} // namespace qm
