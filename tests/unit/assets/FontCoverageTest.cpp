// The fonts of the asset set draw every character of the game's texts in all 16 languages: a
// character that no font has would show as the first font's "missing" box.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "state/NationWordTable.h"
#include "support/EngineTest.h"

namespace {

const char* const kLanguages[nationword::kLanguageCount] = {"English",    "Korean",
                                                            "Japanese",   "Chinese (traditional)",
                                                            "Spanish",    "Russian",
                                                            "Portuguese", "German",
                                                            "French",     "Chinese (simplified)",
                                                            "Italian",    "Thai",
                                                            "Indonesian", "Vietnamese",
                                                            "Hindi",      "Turkish"};

// The UTF-8 sequences of the characters of `text`, each once.
std::set<std::string> characters(const std::string& text) {
    std::set<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = uint8_t(text[i]);
        const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        out.insert(text.substr(i, n));
        i += n;
    }
    return out;
}

class FontCoverage : public support::EngineTest {
protected:
    // The picture of `ch` between two letters, so that marks without a width of their own
    // (Thai vowels, Devanagari vowel signs) still give a picture.
    static std::vector<uint8_t> drawn(const std::string& ch) {
        eng::TextStyle style;
        style.fontName = "Helvetica";  // the name every label of the game asks for
        style.fontSize = 24;
        eng::Texture* t = eng::FontLibrary::getInstance()->render("o" + ch + "o", style);
        if (!t) return {};
        std::vector<uint8_t> px = t->getRGBA();
        px.push_back(uint8_t(t->getPixelsWide()));
        px.push_back(uint8_t(t->getPixelsWide() >> 8));
        return px;
    }
};

TEST_F(FontCoverage, EveryCharacterOfTheMessagesHasAGlyph) {
    const std::vector<uint8_t> missing = drawn("\xF4\x8F\xBF\xBD");  // U+10FFFD, in no font
    ASSERT_FALSE(missing.empty());
    int checked = 0;
    for (int lang = 0; lang < nationword::kLanguageCount; ++lang) {
        std::set<std::string> chars;
        for (int word = 0; word < nationword::kWordCount; ++word) {
            const std::set<std::string> some = characters(nationword::lookup(word, lang));
            chars.insert(some.begin(), some.end());
        }
        for (const std::string& ch : chars) {
            if (ch == "\n" || ch == " ") continue;
            ++checked;
            const std::vector<uint8_t> px = drawn(ch);
            EXPECT_FALSE(px.empty()) << kLanguages[lang] << ": " << ch;
            EXPECT_TRUE(px != missing) << kLanguages[lang] << ": no font draws " << ch;
        }
    }
    EXPECT_GT(checked, 500);
}

// The check above must tell a missing character from a present one in every script's font.
TEST_F(FontCoverage, AMissingCharacterIsToldApart) {
    const std::vector<uint8_t> missing = drawn("\xF4\x8F\xBF\xBD");
    // Other private-use characters, which no font of the set has either.
    for (const char* ch : {"\xF4\x8F\xBF\xBC", "\xF4\x80\x80\x81"}) EXPECT_TRUE(drawn(ch) == missing) << ch;
    for (const char* ch : {"A", "\xD0\x96", "\xEA\xB0\x80", "\xE3\x81\x82", "\xE4\xB8\xAD", "\xE0\xB8\x81",
                           "\xE0\xB8\xB1", "\xE0\xA4\x95", "\xE0\xA4\xBF"})  // A Ж 가 あ 中 ก ั क ि
        EXPECT_TRUE(drawn(ch) != missing) << ch;
}

}  // namespace
