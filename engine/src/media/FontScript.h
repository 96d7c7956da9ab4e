#pragma once
// Which font family a character needs, by Unicode block. Only the scripts of the game's
// languages are told apart; everything else (Latin, Cyrillic, Greek, digits, punctuation) is
// "common" and takes the font chain's own order.
namespace eng {

enum class Script { COMMON, CJK, HANGUL, THAI, DEVANAGARI, COUNT };

constexpr bool inRange(char32_t c, char32_t lo, char32_t hi) {
    return c >= lo && c <= hi;
}

constexpr Script scriptOf(char32_t c) {
    if (inRange(c, 0x1100, 0x11FF) || inRange(c, 0x3130, 0x318F) || inRange(c, 0xA960, 0xA97F) ||
        inRange(c, 0xAC00, 0xD7FF))
        return Script::HANGUL;
    if (inRange(c, 0x2E80, 0x2FDF) || inRange(c, 0x3000, 0x312F) || inRange(c, 0x31A0, 0x31FF) ||
        inRange(c, 0x3400, 0x4DBF) || inRange(c, 0x4E00, 0x9FFF) || inRange(c, 0xF900, 0xFAFF) ||
        inRange(c, 0xFE30, 0xFE4F) || inRange(c, 0xFF00, 0xFFEF) || inRange(c, 0x20000, 0x2FFFF))
        return Script::CJK;
    if (inRange(c, 0x0E00, 0x0E7F)) return Script::THAI;
    if (inRange(c, 0x0900, 0x097F) || inRange(c, 0xA8E0, 0xA8FF) || inRange(c, 0x1CD0, 0x1CFF))
        return Script::DEVANAGARI;
    return Script::COMMON;
}

}  // namespace eng
