#pragma once
// The localised message table: 13 word identifiers x 16 languages, UTF-8, constant data.
// Language order: 0 English, 1 Korean, 2 Japanese, 3 Chinese (traditional), 4 Spanish,
// 5 Russian, 6 Portuguese, 7 German, 8 French, 9 Chinese (simplified), 10 Italian, 11 Thai,
// 12 Indonesian, 13 Vietnamese, 14 Hindi, 15 Turkish.

namespace nationword {

constexpr int kLanguageCount = 16;
constexpr int kWordCount = 13;

/// The text of `word` in `language`: " " for word 1 and any word outside 0..kWordCount-1; a
/// language outside 0..15 reads as English (the host only reports 0..15, but a bad report must
/// not read past the table).
const char* lookup(int word, int language);

/// The survival tip's sentences, shown beside the pictures of the tip (ghosts, the item box, the
/// roulette, the score), one a row.
constexpr int kTipLineCount = 4;
/// The tip's sentence `line` (0..3) in `language`; " " for a line outside 0..3, English for a
/// language outside 0..15.
const char* tipLine(int line, int language);

}  // namespace nationword
