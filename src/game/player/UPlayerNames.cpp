/*
 * Turns text typed for a new player into a name, then judges that name. The bytes are decoded as
 * UTF-8 one sequence at a time, and invalid bytes, control characters and path characters are
 * dropped. What is left is trimmed and cut by characters. JudgeNewPlayerName takes the cleaned
 * name and checks it against the players in a fixed order.
 */
#include "UPlayerNames.h"

#include "UGStrings.h"
#include "UGamePlayers.h"

namespace qm {

namespace {

constexpr std::string_view PathCharacters = "<>:\"/\\|?*";

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte that cannot lead one.
size_t SequenceLength(uint8_t lead) {
    // Follows the UTF-8 lead-byte ranges. Continuation bytes 0x80..0xBF, the overlong leads 0xC0
    // and 0xC1, and 0xF5 upward all give 0, so such a byte is skipped alone.
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// The code point of a well-formed sequence at `text[at]`, or none (with its length 0).
char32_t DecodeAt(std::string_view text, size_t at, size_t& length) {
    length = SequenceLength(static_cast<uint8_t>(text[at]));
    if (length == 0 || at + length > text.size()) {
        length = 0;
        return 0;
    }
    // The lead byte keeps its low bits through the mask 0x7F >> length, which is 0x1F for two
    // bytes. For example, C3 A9 starts from 0x03 and gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t code =
        length == 1 ? static_cast<uint8_t>(text[at]) : static_cast<uint8_t>(text[at]) & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<uint8_t>(text[at + i]);
        if ((byte & 0xC0) != 0x80) {
            length = 0;
            return 0;
        }
        code = (code << 6) | (byte & 0x3F);
    }
    // Overlong forms, surrogates and the range past Unicode are not characters.
    static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < Smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        length = 0;
        return 0;
    }
    return code;
}

bool IsDropped(char32_t code) {
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    const bool path = code < 0x80 && PathCharacters.find(static_cast<char>(code)) != std::string_view::npos;
    return control || path;
}

} // namespace

std::string CleanPlayerName(std::string_view typed) {
    std::string kept;
    for (size_t at = 0; at < typed.size();) {
        size_t length = 0;
        const char32_t code = DecodeAt(typed, at, length);
        if (length == 0) {
            ++at;
            continue;
        }
        if (!IsDropped(code)) {
            AppendUtf8(kept, code);
        }
        at += length;
    }
    // Trimming before the cut keeps leading blanks from using up the 20 characters; the second
    // Trim removes a blank the cut left at the end.
    const std::string trimmed = Trim(kept);
    std::string capped;
    size_t characters = 0;
    for (size_t at = 0; at < trimmed.size() && characters < MaxPlayerNameLength; ++characters) {
        size_t length = 0;
        DecodeAt(trimmed, at, length);
        capped.append(trimmed, at, length);
        at += length;
    }
    return Trim(capped);
}

TNameVerdict JudgeNewPlayerName(const TGamePlayers& players, const std::string& cleanName) {
    if (cleanName.empty()) {
        return TNameVerdict::Empty;
    }
    // The comparison is in ASCII lower case, so "Guest" and "GUEST" are refused too. A name
    // already held is reported as Taken even when every slot is full, because that check comes
    // first.
    if (LowerAscii(cleanName) == GuestName) {
        return TNameVerdict::Guest;
    }
    if (players.FindPlayerByName(cleanName)) {
        return TNameVerdict::Taken;
    }
    if (players.NamedPlayerCount() >= PlayerSlotCount) {
        return TNameVerdict::NoFreeSlot;
    }
    return TNameVerdict::Accepted;
}

} // namespace qm
