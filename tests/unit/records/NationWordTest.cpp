// The localised message table and its lookup.
#include <algorithm>

#include "RecordsFixture.h"
#include "host/Utf8.h"
#include "state/NationWordTable.h"

namespace records_test {
namespace {

// Writes the language straight into the singleton's field, so an index such as 16 or -1 reaches
// the lookup as it stands. The id is a plain int for the same reason: the table can hold -1 and
// INT32_MIN, which the cast hands on. The language stays set after the call.
const char* word(int id, int language) {
    hNetworkMessage::SharedInstance()->languageIndex = language;
    return hGamehandler::sharedInstand()->getNationWord(static_cast<_nationWord>(id));
}

TEST_F(RecordsTest, NationWordLookupRange) {
    struct Case {
        int id;
        int language;
        std::string text;
    };
    // A blank answer is one space, not an empty string or null: id 1 gives it in languages 0 and
    // 7, and so do ids outside the table, such as 13 and -1. A bad language falls back to English
    // instead. Id 0 has a line break in English and none in Korean, so Korean can't be held to the
    // English shape.
    const Case cases[] = {
        {9, 0, "Game Over( after 10 seconds)"},
        {11, 1, "평가"},
        {0, 0, "Would you like to\nquit the game?"},
        {0, 1, "게임을 종료 하시겠습니까?"},
        {12, 0,
         "We’re sorry to disappoint you.\nWe will try harder to bring you more fun and exciting games!"},
        {1, 0, " "},
        {1, 7, " "},
        {13, 0, " "},
        {-1, 3, " "},
        {INT32_MIN, 0, " "},
        // A language the host should never report reads as English.
        {11, 16, "Rate"},
        {11, -1, "Rate"},
        {11, INT32_MAX, "Rate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "id " << c.id << " language " << c.language);
        EXPECT_EQ(std::string(word(c.id, c.language)), c.text);
    }
}

// Two calls with a change of language between them: a text kept from the first call would still
// read as Korean in the second.
TEST_F(RecordsTest, NationWordUsesTheLanguageOfEachCall) {
    hNetworkMessage::SharedInstance()->doneLangageCode(1);
    EXPECT_STREQ(state()->getNationWord(eNationWord_Appraisal), "평가");
    hNetworkMessage::SharedInstance()->doneLangageCode(0);
    EXPECT_STREQ(state()->getNationWord(eNationWord_Appraisal), "Rate");
}

TEST_F(RecordsTest, TheSurvivalTipHasEverySentenceInEveryLanguageAndBlanksOutsideIt) {
    for (int line = 0; line < nationword::kTipLineCount; ++line) {
        const std::string english = nationword::tipLine(line, 0);
        for (int lang = 0; lang < nationword::kLanguageCount; ++lang) {
            SCOPED_TRACE(::testing::Message() << "line " << line << " language " << lang);
            const std::string text = nationword::tipLine(line, lang);
            // Sizes are in bytes. The one-space blank that a failed lookup returns has size 1 and
            // fails here.
            EXPECT_GT(text.size(), 10u);
            EXPECT_EQ(host::sanitizeUtf8(text), text) << "not valid UTF-8";
            EXPECT_EQ(text.find('\n'), std::string::npos) << "the tip's box wraps it";
            if (lang > 0) {
                EXPECT_NE(text, english) << "untranslated";
            }
        }
    }
    // The two nearest indices outside the tip: -1 and the count itself, one past the last line.
    for (int line : {-1, nationword::kTipLineCount}) EXPECT_STREQ(nationword::tipLine(line, 0), " ");
    EXPECT_STREQ(nationword::tipLine(0, 16), nationword::tipLine(0, 0)) << "a bad language reads as English";
    hNetworkMessage::SharedInstance()->doneLangageCode(12);
    // The game's own getter must pick the language set through the host's setter and agree with
    // the direct lookup for 12.
    EXPECT_STREQ(state()->getTipLine(2), nationword::tipLine(2, 12));
    hNetworkMessage::SharedInstance()->doneLangageCode(0);
}

TEST_F(RecordsTest, EveryTextIsPresentValidAndShapedLikeTheEnglish) {
    using nationword::kLanguageCount;
    using nationword::kWordCount;
    for (int id = 0; id < kWordCount; ++id) {
        // Id 1 is the blank word, the same single space in English and in language 7, so the
        // untranslated check below would fail on it.
        if (id == 1) continue;
        const std::string english = nationword::lookup(id, 0);
        // The English count is the measure for the others: id 0 has one break, so its text in
        // language 2 and up must have one too.
        const auto breaks = std::count(english.begin(), english.end(), '\n');
        for (int lang = 0; lang < kLanguageCount; ++lang) {
            SCOPED_TRACE(::testing::Message() << "id " << id << " language " << lang);
            const std::string text = nationword::lookup(id, lang);
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(host::sanitizeUtf8(text), text) << "not valid UTF-8";
            // The notices (2 to 8) are laid out in a box that wraps them: their translations break
            // lines where their own language reads best.
            if (lang >= 2 && (id < 2 || id > 8)) {
                // The other translations break lines where the English does (Korean is given as is).
                EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), breaks);
            }
            if (lang >= 2) {
                EXPECT_NE(text, english) << "untranslated";
            }
        }
    }
    // 2, 6 and 7 are one message in every language.
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        // Compares the characters, not the addresses, so the three ids may share one string or
        // hold equal copies.
        EXPECT_STREQ(nationword::lookup(2, lang), nationword::lookup(6, lang));
        EXPECT_STREQ(nationword::lookup(2, lang), nationword::lookup(7, lang));
    }
}

// French sets "?" and "!" apart by a narrow no-break space, which a line is never broken at: no
// line of a French text starts with either.
TEST_F(RecordsTest, FrenchQuestionAndExclamationMarksKeepToTheirWord) {
    constexpr int kFrench = 8;
    // This character takes three bytes in UTF-8, so the checks below step back by its size and not
    // by one.
    const std::string narrowNoBreakSpace = "\u202F";
    int marks = 0;
    for (int id = 0; id < nationword::kWordCount; ++id) {
        const std::string text = nationword::lookup(id, kFrench);
        // A byte search is enough: in UTF-8 the bytes of a longer character never equal an ASCII
        // "?" or "!". Starting again at at + 1 visits each mark of a doubled pair.
        for (size_t at = text.find_first_of("?!"); at != std::string::npos;
             at = text.find_first_of("?!", at + 1)) {
            ++marks;
            EXPECT_GE(at, narrowNoBreakSpace.size()) << text;
            // For a mark at byte 4, this takes bytes 1 to 3, which must be exactly the space.
            EXPECT_EQ(text.substr(at - narrowNoBreakSpace.size(), narrowNoBreakSpace.size()),
                      narrowNoBreakSpace)
                << "word " << id << ": " << text;
        }
    }
    // Without a minimum, the test would pass on texts with no marks at all, having checked
    // nothing.
    EXPECT_GE(marks, 5);
}

}  // namespace
}  // namespace records_test
