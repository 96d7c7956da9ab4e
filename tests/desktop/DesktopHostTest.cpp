// The desktop's host: locale to language, what each host call does, the log, and the toast note.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>

#include "DesktopHost.h"
#include "DesktopNotes.h"
#include "SdlRenderFixture.h"
#include "engine/io/Utf8.h"
#include "host/Host.h"
#include "host/MethodSignature.h"

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

namespace method = host::method;

// The language part picks the index and its case does not matter ("KO_kr" gives 1). It has to
// match as a whole: "kor" gives -1 and is not taken for "ko". Only Chinese needs the second part:
// TW, HK and Hant give 3, while CN or no second part gives 9.
TEST(DesktopLocale, MapsLocalesToTheGamesLanguageOrder) {
    const std::pair<const char*, int> cases[] = {
        {"en_US.UTF-8", 0},
        {"ko_KR.UTF-8", 1},
        {"ko", 1},
        {"ja_JP", 2},
        {"zh_TW.UTF-8", 3},
        {"zh_HK", 3},
        {"zh-Hant", 3},
        {"zh_CN.UTF-8", 9},
        {"zh", 9},
        {"es_ES", 4},
        {"ru_RU", 5},
        {"pt_BR", 6},
        {"de_DE@euro", 7},
        {"fr_CA", 8},
        {"it_IT", 10},
        {"th_TH", 11},
        {"id_ID", 12},
        {"in_ID", 12},
        {"vi_VN", 13},
        {"hi_IN", 14},
        {"tr_TR.UTF-8", 15},
        {"KO_kr", 1},
        // not one of the 16: the program falls back to English itself
        {"sv_SE.UTF-8", -1},
        {"C", -1},
        {"POSIX", -1},
        {"C.UTF-8", -1},
        {"", -1},
        {"kor", -1},
    };
    for (const auto& [locale, index] : cases)
        EXPECT_EQ(DesktopHost::languageIndexForLocale(locale), index) << locale;
    EXPECT_STREQ(DesktopHost::languageCode(1), "ko");
    // An index outside the table answers "en", so a caller never gets a null code for a bad index.
    EXPECT_STREQ(DesktopHost::languageCode(99), "en");
}

// Gives each test a host in Korean (index 1) that is already installed, so host::callStaticVoid()
// and its siblings reach host_. Many tests put another host in its place with other options but
// the same dir_; those hosts then share one log file, which logLines() reads as a whole.
class DesktopHostTest : public SdlRenderFixture {
protected:
    void SetUp() override {
        SdlRenderFixture::SetUp();
        DesktopHost::Options o;
        o.writableDir = dir_.string();
        o.languageIndex = 1;
        o.openLinks = false;  // never start a browser from a test
        host_ = std::make_unique<DesktopHost>(o);
        host_->install();
    }
    // The host goes before the registry it installed itself in is cleared, and both go before the
    // base fixture is taken down. Without the clearing, entries of this test's host could still be
    // found by the next test.
    void TearDown() override {
        host_.reset();
        host::clearRegistry();
        SdlRenderFixture::TearDown();
    }
    // Reads the file afresh on every call, through host_->logPath(), so host_ must not be null
    // here. A test that dropped its host has to make another one before it can look at the log.
    std::vector<std::string> logLines() const {
        std::ifstream in(host_->logPath());
        std::vector<std::string> lines;
        // Each line is cut after its first space: "<time> message 122 0" becomes "message 122 0".
        // This needs a time without spaces. A line with no space at all is kept whole, because
        // npos + 1 wraps round to 0.
        for (std::string l; std::getline(in, l);)
            lines.push_back(l.substr(l.find(' ') + 1));  // without the time
        return lines;
    }
    std::unique_ptr<DesktopHost> host_;
};

// The expected lines show the format: the kind of call, its first two numbers, then a description
// where the host has one (76 has, 122 has not). The third number is not logged. A line break
// inside a text becomes a space, which is what keeps one call on one line.
TEST_F(DesktopHostTest, LogsEveryReportedCallAsOneLine) {
    using A = std::vector<host::Arg>;
    struct Case {
        // A reference, so the cases name the same constants the game calls through; the constants
        // must outlive the table.
        const host::Method& method;
        A args;
        const char* line;
    };
    const Case cases[] = {
        {method::doJniMessage, {76, 3, 0}, "message 76 3 achievement"},
        {method::doJniMessageInt, {73, 12, 0}, "message-int 73 12 leaderboard wins"},
        {method::doJniMessageInt, {74, 5400, 0}, "message-int 74 5400 leaderboard survival"},
        {method::doJniMessage, {122, 0, 0}, "message 122 0"},
        {method::doAnalytics_ScreenName, {std::string("VSCOM")}, "analytics screen VSCOM"},
        {method::doAnalytics_Event,
         {std::string("RESULT"), std::string("VIEW"), std::string("RESULT_VIEW")},
         "analytics event RESULT VIEW RESULT_VIEW"},
        {method::doMsgToast, {std::string("two\nlines")}, "toast two lines"},
        {method::doGameCall, {std::string("entry")}, "gamecall entry"},
    };
    for (const Case& c : cases) EXPECT_TRUE(host::callStaticVoid(c.method, c.args)) << c.method.name;
    const std::vector<std::string> lines = logLines();
    // The count has to be asserted first: the loop below indexes cases by the number of lines
    // read, and one line too many would run past the end of the table.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], cases[i].line);
}

// The game's platform log lines (a save that failed) are in the host's log too, on one line each,
// while the host is there.
TEST_F(DesktopHostTest, LogsThePlatformLogLines) {
    // The first line is logged while the fixture's host lives, and its line break turns into a
    // space. The second comes when no host exists and must be dropped without touching the
    // destroyed one.
    eng::platformLog("main", "cannot save the records to /x/GameData.plist;\nkept");
    host_.reset();
    eng::platformLog("main", "after the host");
    DesktopHost::Options o;
    o.writableDir = dir_.string();
    // This host is made only so that logLines() has a path to read. It is not installed, and it
    // must add no line of its own, since the log is compared with a list of exactly one.
    host_ = std::make_unique<DesktopHost>(o);
    EXPECT_EQ(logLines(),
              std::vector<std::string>{"log main: cannot save the records to /x/GameData.plist; kept"});
}

// Each case puts something other than a regular file at the log's path and then makes two calls
// that would be logged. The host has to leave the thing alone, write nothing through it, say once
// that logging is off and carry on with the calls.
TEST_F(DesktopHostTest, LogIsOnlyEverARegularFileOfItsOwn) {
    const fs::path log = dir_ / DesktopHost::kLogName;
    const fs::path outside = dir_ / "outside.txt";
    // Shared by the two halves of the FIFO case: plant opens it and check closes it.
    int reader = -1;
    struct Case {
        const char* what;
        std::function<void()> plant;  // what stands where the log would be
        std::function<void()> check;  // that nothing went there
        bool wouldBlock = false;      // a log that waits for a reader would hang the test here
    };
    const Case cases[] = {
        {"a link to a file elsewhere",
         [&] {
             // Creates the file empty, so that a size of 0 afterwards proves nothing was written
             // through the link.
             std::ofstream(outside).close();
             fs::create_symlink(outside, log);
         },
         [&] { EXPECT_EQ(fs::file_size(outside), 0u); }},
        {"a link to nothing yet", [&] { fs::create_symlink(dir_ / "nowhere", log); },
         [&] { EXPECT_FALSE(fs::exists(dir_ / "nowhere")); }},
        {"a FIFO with a reader",
         [&] {
             ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
             // O_NONBLOCK lets the open return although no writer is there, and also keeps the
             // read in the check from waiting. The reader must be open before the host tries to
             // log, as a FIFO with a reader is the case where a writer's open would succeed.
             reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK);
             ASSERT_GE(reader, 0);
         },
         [&] {
             char byte = 0;
             // With no data the read gives 0 when no writer has the FIFO open and -1 when one has;
             // both are fine. A result of 1 means a byte of the log arrived.
             EXPECT_LE(::read(reader, &byte, 1), 0) << "the log went into the FIFO";
             ::close(reader);
         }},
        {"a directory", [&] { fs::create_directory(log); }, [] {}},
        {"a FIFO without a reader", [&] { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); }, [] {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.wouldBlock && HasFailure()) return;  // the cases before showed it would
        // Removes the link itself and not its target, and also a FIFO or the empty directory of an
        // earlier case. A path where nothing stands is no error, so the first round needs no
        // special treatment.
        fs::remove(log);
        c.plant();
        DesktopHost::Options o;
        o.writableDir = dir_.string();
        o.openLinks = false;
        host_ = std::make_unique<DesktopHost>(o);
        // Installing has to wait until the assignment is done: make_unique builds the new host
        // while the old one still exists, and only the assignment destroys the old one.
        host_->install();
        std::ostringstream said;
        // The stream is swapped after install(), so the message looked for below must come from
        // the two logging calls and not from building the host. The old buffer has to be put back
        // before said goes out of scope, or std::cerr would write into a dead object.
        std::streambuf* old = std::cerr.rdbuf(said.rdbuf());
        host::callStaticVoid(method::doJniMessage, {122, 0, 0});
        host::callStaticVoid(method::doAnalytics_ScreenName, {std::string("VSCOM")});
        std::cerr.rdbuf(old);
        c.check();
        const std::string text = said.str();
        EXPECT_NE(text.find("logging is off"), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "said once: " << text;
        // symlink_status looks at the link itself. A plain status would follow the first case's
        // link and report the regular file behind it.
        EXPECT_NE(fs::symlink_status(log).type(), fs::file_type::regular) << "nothing took its place";
    }
    // With the path free again, the log is a file of its own once more.
    fs::remove(log);
    DesktopHost::Options o;
    o.writableDir = dir_.string();
    host_ = std::make_unique<DesktopHost>(o);
    host_->install();
    host::callStaticVoid(method::doJniMessage, {122, 0, 0});
    // Exactly one line: the calls made while logging was off were dropped, not saved up and
    // written later.
    EXPECT_EQ(logLines(), std::vector<std::string>{"message 122 0"});
}

// The flag beside each code tells whether the call leaves a note on the screen. Codes without a
// note must still be accepted, so the return value is checked for both kinds.
TEST_F(DesktopHostTest, WhatOnlyThePhonesGameServiceDoesIsAnsweredWithANote) {
    const std::pair<int, bool> cases[] = {
        {50, true},  {52, true},  {64, true},                             // sign-in, matches
        {92, true},  {85, true},  {101, true}, {102, true}, {109, true},  // what only the phone has
        {51, false}, {73, false}, {76, false}, {80, false}, {122, false},
        {70, false}, {71, false},  // the rankings and achievements: the host's own screens
    };
    for (const auto& [code, noted] : cases) {
        host_ = nullptr;  // a fresh host: no note left from the case before
        DesktopHost::Options o;
        o.writableDir = dir_.string();
        o.openLinks = false;
        host_ = std::make_unique<DesktopHost>(o);
        host_->install();
        EXPECT_TRUE(host::callStaticVoid(method::doJniMessage, {code, 0, 0})) << code;
        EXPECT_EQ(!host_->currentToast().empty(), noted) << code << ": " << host_->currentToast();
    }
    // Every host of the loop wrote to the same file, so the log still starts with the first case,
    // code 50. A host that emptied the log on starting would leave only the last case here. The
    // second line also fixes the order: the message is logged before the note it causes.
    const std::vector<std::string> lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "message 50 0 sign in");
    EXPECT_EQ(lines[1].rfind("toast ", 0), 0u) << lines[1];
}

// Share, the video channel, more games, rating and the community page: the note is in the
// player's language, one of its own for each, written in that language's script.
TEST_F(DesktopHostTest, WhatOnlyThePhoneHasIsNotedInThePlayersLanguage) {
    const HostMessage phoneOnly[] = {HostMessage::Share, HostMessage::VideoChannel, HostMessage::StorePage,
                                     HostMessage::RateInStore, HostMessage::SocialPage};
    // Whether some character of the text lies in [from, to].
    auto hasCharIn = [](const std::string& text, char32_t from, char32_t to) {
        // Steps through the text by whole characters, not bytes, as the ranges below are code
        // points. The loop relies on decode() giving a length of at least one to get to the end.
        for (size_t at = 0; at < text.size();) {
            const eng::Utf8::Decoded d = eng::Utf8::decode(text, at);
            at += d.length;
            if (d.codePoint >= from && d.codePoint <= to) return true;
        }
        return false;
    };
    // Languages written in a script of their own: a letter of it in every note (kana for Japanese).
    struct Script {
        int language;
        char32_t from, to;
    };
    // The numbers are the language indexes of the locale table above. Japanese is tested on kana
    // because its other characters share a range with Chinese. The two Chinese entries, 3 and 9,
    // have the same range, so this check does not tell one from the other.
    const Script scripts[] = {
        {1, 0xAC00, 0xD7A3}, {2, 0x3040, 0x30FF},  {3, 0x4E00, 0x9FFF},  {5, 0x0400, 0x04FF},
        {9, 0x4E00, 0x9FFF}, {11, 0x0E00, 0x0E7F}, {14, 0x0900, 0x097F},
    };
    for (int language = 0; language < DesktopHost::kLanguageCount; ++language) {
        SCOPED_TRACE("language " + std::to_string(language));
        // Made anew for each language: the five notes must differ from each other within one
        // language, while agreement between two languages other than English is not looked at.
        std::set<std::string> seen;
        for (HostMessage m : phoneOnly) {
            SCOPED_TRACE(int(m));
            host_ = nullptr;
            DesktopHost::Options o;
            o.writableDir = dir_.string();
            o.languageIndex = language;
            o.openLinks = false;
            host_ = std::make_unique<DesktopHost>(o);
            host_->install();
            EXPECT_TRUE(host::callStaticVoid(method::doJniMessage, {int(m), 0, 0}));
            const std::string note = host_->currentToast();
            // Asserted before the comparison, because comparing a std::string with a null char
            // pointer is undefined.
            ASSERT_NE(DesktopHost::phoneOnlyNote(m, language), nullptr);
            EXPECT_EQ(note, DesktopHost::phoneOnlyNote(m, language));
            EXPECT_TRUE(seen.insert(note).second) << "the same note as another: " << note;
            if (language != 0) {
                EXPECT_NE(note, DesktopHost::phoneOnlyNote(m, 0)) << "still English";
            }
            if (language == 0) {
                // The range covers every code point beyond ASCII, so the English notes may not
                // hold even a curly apostrophe or a long dash.
                EXPECT_FALSE(hasCharIn(note, 0x80, 0x10FFFF)) << note;
            }
            for (const Script& sc : scripts) {
                if (sc.language == language) {
                    EXPECT_TRUE(hasCharIn(note, sc.from, sc.to)) << note;
                }
            }
        }
    }
    // The two kinds of bad input are answered differently: a message that has no phone-only note
    // gives null, while an unknown language falls back to the English text.
    EXPECT_EQ(DesktopHost::phoneOnlyNote(HostMessage::SignOut, 0), nullptr);
    EXPECT_STREQ(DesktopHost::phoneOnlyNote(HostMessage::Share, 0), "Sharing works on the phone only");
    EXPECT_STREQ(DesktopHost::phoneOnlyNote(HostMessage::Share, 99), "Sharing works on the phone only")
        << "a language out of range is English";
}

// The desktop's own notes come in the player's language: every noted host message and both ways a
// link can go, in each of the 16 languages.
TEST_F(DesktopHostTest, NotesSpeakThePlayersLanguage) {
    struct Case {
        const char* what;
        std::function<void()> call;
        DesktopNote note;
    };
    // Makes the call for one message code. The code is captured by value, so the function stays
    // valid after this helper returns, and the host is looked up only when it runs. That is why
    // one table of cases serves every fresh host in the loops below.
    auto message = [](int code) {
        return [code] { host::callStaticVoid(method::doJniMessage, {code, 0, 0}); };
    };
    const Case cases[] = {
        {"sign-in", message(50), DesktopNote::SignIn},
        {"quick match", message(52), DesktopNote::SignIn},
        {"invitation accepted", message(64), DesktopNote::SignIn},
        {"a link without a browser",
         [] { host::callStaticVoid(method::agm_openUrl, {std::string("https://example.org/terms")}); },
         DesktopNote::LinkPrinted},
    };
    // The link case prints its address, so std::cout is captured for the whole loop. It is put
    // back only at the end, which means nothing in between may leave the test early; the loop
    // therefore uses EXPECT and no ASSERT.
    std::ostringstream printed;
    std::streambuf* old = std::cout.rdbuf(printed.rdbuf());
    for (int language = 0; language < DesktopHost::kLanguageCount; ++language) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", language " + std::to_string(language));
            host_ = nullptr;
            DesktopHost::Options o;
            o.writableDir = dir_.string();
            o.languageIndex = language;
            o.openLinks = false;
            host_ = std::make_unique<DesktopHost>(o);
            host_->install();
            c.call();
            EXPECT_EQ(host_->currentToast(), desktopnote::text(c.note, language));
        }
    }
    std::cout.rdbuf(old);
}

// Every note is translated, and every character of it has a glyph in the fonts the note is drawn
// with (a missing one would show as a box).
TEST_F(DesktopHostTest, EveryNoteIsTranslatedAndDrawable) {
    eng::TextStyle style;
    style.fontSize = 20;
    for (int n = 0; n < int(DesktopNote::COUNT); ++n) {
        const auto note = static_cast<DesktopNote>(n);
        const std::string english = desktopnote::text(note, 0);
        for (int language = 0; language < DesktopHost::kLanguageCount; ++language) {
            SCOPED_TRACE("note " + std::to_string(n) + ", language " + std::to_string(language));
            const std::string text = desktopnote::text(note, language);
            ASSERT_FALSE(text.empty());
            if (language > 0) {
                EXPECT_NE(text, english) << "untranslated";
            }
            for (const eng::TextLine& line : eng::FontLibrary::getInstance()->lines(text, style)) {
                for (const eng::TextGlyph& g : line.glyphs) {
                    // Glyph 0 is the font's own "missing" glyph. The cluster is used as a byte
                    // offset into the text; six bytes from there hold at least one whole UTF-8
                    // character, enough to see which one failed.
                    EXPECT_NE(g.glyph, 0u) << "no glyph for \"" << text.substr(g.cluster, 6) << "\"";
                }
            }
        }
    }
    EXPECT_STREQ(desktopnote::text(DesktopNote::Share, 99), desktopnote::text(DesktopNote::Share, 0));
    // An unknown note falls back to the sign-in note but keeps the language asked for, whereas an
    // unknown language falls back to English and keeps the note.
    EXPECT_STREQ(desktopnote::text(DesktopNote::COUNT, 1), desktopnote::text(DesktopNote::SignIn, 1));
}

TEST_F(DesktopHostTest, AWrappedNoteHasEvenLinesNoWordAloneOnTheLast) {
    int wrapped = 0;
    for (int language = 0; language < DesktopHost::kLanguageCount; ++language) {
        // A host of its own for each language, not installed: the notes are put up directly with
        // showNote(), so no host call or registry is involved.
        DesktopHost host({dir_.string(), language, false});
        for (int n = 0; n < int(DesktopNote::COUNT); ++n) {
            SCOPED_TRACE("note " + std::to_string(n) + ", language " + std::to_string(language));
            host.showNote(static_cast<DesktopNote>(n));
            const std::optional<DesktopHost::NoteFrame> frame = host.noteFrame();
            ASSERT_TRUE(frame);
            const std::vector<eng::TextLine> lines =
                eng::FontLibrary::getInstance()->lines(host.currentToast(), frame->style);
            // Notes of one line have nothing to balance. They are skipped, and the count of
            // wrapped ones is checked at the end so that the test cannot pass by skipping them
            // all.
            if (lines.size() < 2) continue;
            ++wrapped;
            float widest = 0;
            for (const eng::TextLine& l : lines) widest = std::max(widest, l.width);
            // The last line has to reach two fifths of the widest: beside a line of 400, one of
            // 160 passes and a single short word of 60 does not.
            EXPECT_GE(lines.back().width, widest * 0.4f) << host.currentToast();
            EXPECT_LE(frame->box.size.width, 420.f) << "within the widest a note may be";
        }
    }
    EXPECT_GT(wrapped, 0) << "some notes are long enough to wrap";
}

TEST_F(DesktopHostTest, NotesKeepOneWordingPerLanguage) {
    // What each language says one way throughout: a note that says it another way reads as a
    // different product.
    struct Rule {
        int language;
        const char* never;
        const char* why;
    };
    const Rule rules[] = {
        {4, "teléfono", "the Spanish notes say \"móvil\""},
        {8, "'", "French writes the apostrophe \u2019"},
        {12, "mu ", "the Indonesian notes say \"Anda\""},
        {12, "kamu", "the Indonesian notes say \"Anda\""},
    };
    for (int n = 0; n < int(DesktopNote::COUNT); ++n)
        for (const Rule& r : rules) {
            // The added space lets the rule "mu " also match a word at the very end of a note. The
            // space in the rule itself is needed so that words merely starting with "mu" are left
            // alone; "kamu" has its own rule for when a comma or full stop follows.
            const std::string text =
                std::string(desktopnote::text(static_cast<DesktopNote>(n), r.language)) + " ";
            EXPECT_EQ(text.find(r.never), std::string::npos) << text << ": " << r.why;
        }
}

TEST_F(DesktopHostTest, AnswersTheConsentAndTermsQuestions) {
    // The answers are optionals, so each comparison, the one with false included, also fails when
    // the method is not found. Together they say that the consent process is over and that no
    // consent was given. The language code comes from the fixture's index 1.
    EXPECT_EQ(host::callStaticBoolean(method::consentRequest), true);
    EXPECT_EQ(host::callStaticBoolean(method::getConsentProcessEnd), true);
    EXPECT_EQ(host::callStaticBoolean(method::getConsentOn), false);
    EXPECT_EQ(host::callStaticString(method::agm_getLanguage), std::string("ko"));
    EXPECT_EQ(host::callStaticString(method::agm_getPackage), std::string(DesktopHost::kPackageName));
    // A signature the host does not have is not found, as on the phone.
    EXPECT_FALSE(host::callStaticVoid(method::doJniMessage.className, "doJniMessage", "(II)V", {1, 2}));
}

// Walks the table of host methods, builds harmless arguments from each signature and calls the
// method by its result type. Only the presence of an answer is checked, not its value, so a row
// added to the table without a handler in the host fails here.
TEST_F(DesktopHostTest, ProvidesEveryRowOfTheHostsTable) {
    std::ostringstream printed;  // an empty link is printed, not opened
    std::streambuf* old = std::cout.rdbuf(printed.rdbuf());
    for (const host::Method& m : host::kMethods) {
        SCOPED_TRACE(m.name);
        const auto signature = host::MethodSignature::parse(m.signature);
        ASSERT_TRUE(signature.has_value());
        std::vector<host::Arg> args;
        // Zero, false or an empty string stands in for each parameter. A parameter of another type
        // gets no argument, so a row that uses one needs a line here too.
        for (host::JavaType t : signature->parameters) {
            if (t == host::JavaType::Int) args.emplace_back(int32_t{0});
            if (t == host::JavaType::Boolean) args.emplace_back(false);
            if (t == host::JavaType::String) args.emplace_back(std::string());
        }
        switch (signature->result) {
            case host::JavaType::Boolean:
                EXPECT_TRUE(host::callStaticBoolean(m, args).has_value());
                break;
            case host::JavaType::String:
                EXPECT_TRUE(host::callStaticString(m, args).has_value());
                break;
            default:
                EXPECT_TRUE(host::callStaticVoid(m, args));
        }
    }
    std::cout.rdbuf(old);
}

// With openLinks off, a web address and a text that is no address at all take the same way:
// printed unchanged on standard output, logged, and followed by the note.
TEST_F(DesktopHostTest, LinksArePrintedWhenTheyMayNotBeOpened) {
    std::ostringstream captured;
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    host::callStaticVoid(method::agm_openUrl, {std::string("https://example.org/terms?game=x&lang=ko")});
    host::callStaticVoid(method::agm_openUrl, {std::string("; rm -rf ~")});
    std::cout.rdbuf(old);
    EXPECT_NE(captured.str().find("open https://example.org/terms?game=x&lang=ko\n"), std::string::npos);
    EXPECT_NE(captured.str().find("open ; rm -rf ~\n"), std::string::npos);
    // Each is logged, and the player is told where the address went, in the player's language.
    const std::string note = std::string("toast ") + desktopnote::text(DesktopNote::LinkPrinted, 1);
    // The same note stands twice: the second link is announced again although the text on the
    // screen does not change.
    EXPECT_EQ(logLines(), std::vector<std::string>({"link https://example.org/terms?game=x&lang=ko", note,
                                                    "link ; rm -rf ~", note}));
}

TEST_F(DesktopHostTest, WebLinksGoToTheDesktopsOpenerAsOneArgumentWithoutAShell) {
    // A stand-in opener on the PATH writes down how many arguments it got and the first one.
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    const fs::path got = dir_ / "opened.txt";
    {
        std::ofstream opener(bin / "xdg-open");
        opener << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << got.string() << ".tmp\"\n"
               << "mv \"" << got.string() << ".tmp\" \"" << got.string() << "\"\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // Copied before setenv() runs, as the pointer from getenv() may no longer be valid after it.
    const std::string savedPath = path ? path : "";
    setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);  // found first

    DesktopHost::Options o;
    o.writableDir = dir_.string();
    o.openLinks = true;
    host_ = std::make_unique<DesktopHost>(o);
    host_->install();
    std::ostringstream printed;
    std::streambuf* old = std::cout.rdbuf(printed.rdbuf());
    // Not a web address: printed, never handed to the opener.
    host::callStaticVoid(method::agm_openUrl, {std::string("file:///etc/passwd")});
    // Full of characters a shell would act on: &, ;, $( ), quotes and a space. Reaching the opener
    // as one unchanged argument gives "1|" and the url. Had a shell run it, the touch would have
    // left a file called gotcha in the working directory, which the last check looks for.
    const std::string url = "https://example.org/terms?a=1&b=$(touch gotcha);echo 'x' \"y\"";
    host::callStaticVoid(method::agm_openUrl, {url});
    std::cout.rdbuf(old);
    // The path is put back as soon as the calls return, so the opener has to be found during
    // agm_openUrl itself and not in a later poll().
    setenv("PATH", savedPath.c_str(), 1);

    // The opener is a real process: wait (bounded) until it has written its note.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(got) && std::chrono::steady_clock::now() < until) host_->poll();
    // If the wait ran out, the file is missing and the text read is empty, so the test fails at
    // the comparison and does not hang.
    std::ifstream in(got);
    std::string note((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(note, "1|" + url);
    // An exact match: only the file address was printed, and the web address went to the opener
    // alone.
    EXPECT_EQ(printed.str(), "torvanel: open file:///etc/passwd\n");
    EXPECT_FALSE(fs::exists(fs::current_path() / "gotcha"));
}

TEST_F(DesktopHostTest, ToastIsDrawnOverTheFrameAndGoesAway) {
    device_->setOverlay([this](eng::DrawContext& ctx) { host_->drawOverlay(ctx); });
    scene();
    host::callStaticVoid(method::doMsgToast, {std::string("Saved")});
    EXPECT_EQ(host_->currentToast(), "Saved");
    frame();
    // The same area is measured with the toast up and after it has gone, so the scene itself must
    // leave it dark for the second count to be 0.
    const eng::Rect note(140, 590, 200, 60);
    EXPECT_GT(litPixels(note), 20);
    // The toast's time in frames at 60 a second, plus two to be past the edge; a toast of 3
    // seconds would take 182 rounds. Each round also polls the host, as the main loop does not do
    // that for it.
    const int frames = int(DesktopHost::kToastSeconds * 60) + 2;
    for (int i = 0; i < frames; ++i) {
        eng::Director::getInstance()->mainLoop();
        host_->poll();
    }
    EXPECT_EQ(host_->currentToast(), "");
    // Draws once more without the toast, so that the pixels counted are not those of an earlier
    // picture.
    frame();
    EXPECT_EQ(litPixels(note), 0);
}

// What the library reports is kept by the host: the achievements with the time each was first
// reached, the best of each board, in a file of the writable directory that the next run reads.
TEST_F(DesktopHostTest, RecordsTheFirstTimeOfEachAchievementAndTheBestOfEachBoardAcrossRuns) {
    int64_t now = 100;
    // The clock reads now by reference, so changing the variable moves the time the records see.
    auto records = std::make_unique<HostRecords>(dir_.string(), [&] { return now; });
    records->achievementReached(3);
    now = 200;
    records->achievementReached(3);
    // The first index past the end and the one before the start: both are ignored, and neither may
    // appear in the file compared below.
    records->achievementReached(HostRecords::kAchievementCount);
    records->achievementReached(-1);
    records->scoreReported(HostRecords::Board::Survival, 50);
    records->scoreReported(HostRecords::Board::Survival, 40);
    // A board without a score has no value, which is not the same as 0. A first score of -5 is
    // therefore the best so far and is written.
    records->scoreReported(HostRecords::Board::Online, -5);
    EXPECT_EQ(records->earnedAt(3), std::optional<int64_t>(100)) << "the first time is kept";
    EXPECT_EQ(records->earnedAt(4), std::nullopt);
    EXPECT_EQ(records->earnedAt(HostRecords::kAchievementCount), std::nullopt);
    EXPECT_EQ(records->best(HostRecords::Board::Survival), std::optional<int64_t>(50));
    EXPECT_EQ(records->best(HostRecords::Board::Wins), std::nullopt);
    std::ifstream in(dir_ / HostRecords::kFileName);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Read while the records object is still alive, so every report must reach the file when it is
    // made and not when the object is destroyed. Achievements come first, each with its time, then
    // the boards.
    EXPECT_EQ(text, "achievement 3 100\nbest survival 50\nbest online -5\n");
    EXPECT_FALSE(fs::exists(dir_ / (std::string(HostRecords::kFileName) + ".new")));

    // The new object reads the file before the assignment destroys the old one, so a save made
    // only on destruction would come too late here.
    records = std::make_unique<HostRecords>(dir_.string(), [&] { return now; });
    EXPECT_EQ(records->earnedAt(3), std::optional<int64_t>(100)) << "read again by the next run";
    EXPECT_EQ(records->best(HostRecords::Board::Survival), std::optional<int64_t>(50));
}

TEST_F(DesktopHostTest, RecordsReadWhatTheyCanOfAFileAndLeaveTheRestOut) {
    struct Case {
        const char* file;
        std::optional<int64_t> achievement3;
        std::optional<int64_t> wins;
    };
    // Each line stands or falls alone. Of repeated entries the lowest time and the highest score
    // win, and a last line without a line break still counts. A number too large for 64 bits is
    // left out, not clipped, and "7e3" is rejected whole, not read as 7.
    const Case cases[] = {
        {"achievement 3 100\nbest wins 7\n", 100, 7},
        {"achievement 3 200\nachievement 3 100\nbest wins 9\nbest wins 7", 100, 9},  // the earliest, the best
        {"achievement 12 5\nachievement -1 5\nachievement x 5\nbest moon 5\nbest wins\n", {}, {}},
        {"achievement 3 99999999999999999999\nbest wins 7e3\n", {}, {}},
        {"garbage\n\n\x01\xff\n", {}, {}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        {
            std::ofstream out(dir_ / HostRecords::kFileName, std::ios::trunc);
            out << c.file;
        }
        HostRecords records(dir_.string(), [] { return int64_t(1); });
        EXPECT_EQ(records.earnedAt(3), c.achievement3);
        EXPECT_EQ(records.best(HostRecords::Board::Wins), c.wins);
    }
}

TEST_F(DesktopHostTest, RecordsNeverFollowOrReplaceALinkInTheirPlace) {
    const fs::path target = dir_ / "elsewhere.txt";
    {
        std::ofstream out(target);
        out << "achievement 1 5\n";
    }
    // The target holds a well-formed record, so finding no achievement 1 can only mean that the
    // link was not followed.
    fs::create_symlink(target, dir_ / HostRecords::kFileName);
    HostRecords records(dir_.string(), [] { return int64_t(9); });
    EXPECT_EQ(records.earnedAt(1), std::nullopt) << "not read through the link";
    records.achievementReached(2);
    EXPECT_EQ(records.earnedAt(2), std::optional<int64_t>(9)) << "kept for this run";
    // Saving by renaming a new file over the path would have replaced the link, and writing
    // through it would have changed the target. This line and the comparison at the end rule out
    // both.
    EXPECT_TRUE(fs::is_symlink(dir_ / HostRecords::kFileName));
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "achievement 1 5\n");
}

// The library's reports reach the records, and the rankings and achievements are the host's own
// screens now, not a note.
TEST_F(DesktopHostTest, ReportsReachTheRecordsAndTheListsOpenTheHostsScreens) {
    scene();
    // The number after the message is the achievement's index, or the score for the three int
    // messages that follow; each of those feeds a board of its own.
    host::callStaticVoid(method::doJniMessage, {int(HostMessage::Achievement), 4, 0});
    host::callStaticVoid(method::doJniMessageInt, {int(HostMessage::SurvivalTopScore), 300, 0});
    host::callStaticVoid(method::doJniMessageInt, {int(HostMessage::WinCount), 2, 0});
    host::callStaticVoid(method::doJniMessageInt, {int(HostMessage::OnlineTotal), 40, 0});
    EXPECT_TRUE(host_->records().earnedAt(4).has_value());
    EXPECT_EQ(host_->records().best(HostRecords::Board::Survival), std::optional<int64_t>(300));
    EXPECT_EQ(host_->records().best(HostRecords::Board::Wins), std::optional<int64_t>(2));
    EXPECT_EQ(host_->records().best(HostRecords::Board::Online), std::optional<int64_t>(40));
    host::callStaticVoid(method::doJniMessage, {int(HostMessage::ShowAchievements), 0, 0});
    EXPECT_EQ(host_->screens().openList(), HostScreens::List::Achievements);
    // Asked for while the achievements are still open: the rankings take their place, with no need
    // to close the first list.
    host::callStaticVoid(method::doJniMessage, {int(HostMessage::ShowLeaderboards), 0, 0});
    EXPECT_EQ(host_->screens().openList(), HostScreens::List::Rankings);
    EXPECT_EQ(host_->currentToast(), "");
}

TEST_F(DesktopHostTest, TheRankingsAskForTheGlobalRankingEachTimeTheyOpenAndTakeTheAnswer) {
    scene();
    // Opened and closed once before the ask is set, so that the host's screens already exist when
    // setRankingAsk() is called.
    host::callStaticVoid(method::doJniMessage, {int(HostMessage::ShowLeaderboards), 0, 0});
    host_->screens().closeList();
    int asked = 0;
    // The first call makes asked 1 and returns false, the second makes it 2 and returns true. The
    // lambda holds asked by reference while host_ lives until TearDown(), so nothing may open the
    // rankings once this test body has ended.
    host_->setRankingAsk([&] { return ++asked > 1; });  // offline at first, then signed in
    for (int open = 1; open <= 2; ++open) {
        host::callStaticVoid(method::doJniMessage, {int(HostMessage::ShowLeaderboards), 0, 0});
        EXPECT_EQ(asked, open) << "screens made before the ask was set ask too";
        online::OnlineHost::Ranking r;
        // Equal points share a rank and the next rank is skipped: two at 1, then 3. The player's
        // own rank, 42, lies outside the rows given.
        r.top = {{1, "Ann", 900}, {1, "Ben", 900}, {3, "Cid", 20}};
        r.ownRank = 42;
        r.ownPoints = 7;
        // The answer is handed over on both rounds, also after the ask returned false, and must
        // leave the list open each time.
        host_->screens().showGlobalRanking(r, "Me");
        EXPECT_EQ(host_->screens().openList(), HostScreens::List::Rankings);
        host_->screens().closeList();
    }
}

}  // namespace
}  // namespace desktop_test
