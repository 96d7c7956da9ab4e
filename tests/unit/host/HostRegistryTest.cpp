// The native registry, the text conversions Java needs, and the bridge's calls to the host.
#include <functional>

#include "app/services/hNetworkMessage.h"
#include "host/Host.h"
#include "host/Utf8.h"
#include "support/EngineTest.h"

namespace {

// Class name in JNI's slash form, the first part of the key when a method is called or looked up
// by strings.
constexpr const char* kCls = "com/brelvox/Torvanel/NetworkJNI";

// bridge() asks for the instance on each call and keeps no pointer, because loading the library
// again replaces the game and its bridge.
class HostTest : public support::EngineTest {
protected:
    // The game loaded with the session holds the bridge.
    hNetworkMessage* bridge() { return hNetworkMessage::SharedInstance(); }
};

TEST_F(HostTest, UnregisteredMethodsCannotBeFound) {
    // Each kind of call has its own way to say "not found": false for void, an empty optional for
    // the calls with a result.
    EXPECT_FALSE(host::callStaticVoid(host::method::doJniMessage, {1, 2, 3}));
    EXPECT_EQ(host::callStaticBoolean(host::method::consentRequest), std::nullopt);
    EXPECT_EQ(host::callStaticString(host::method::agm_getLanguage), std::nullopt);
    // An attempt is recorded even when no handler is there, in call order, so the indexes below
    // follow the three calls above.
    ASSERT_EQ(hostCalls.size(), 3u);
    for (const host::Call& c : hostCalls) EXPECT_FALSE(c.found) << c.method;
    // The observer sees each row's own strings.
    EXPECT_EQ(hostCalls[1].className, "com/brelvox/util/GdprManager");
    EXPECT_EQ(hostCalls[1].method, "consentRequest");
    EXPECT_EQ(hostCalls[1].signature, "()Z");
    EXPECT_EQ(hostCalls[0].args, (std::vector<host::Arg>{1, 2, 3}));
}

TEST_F(HostTest, RegisteredMethodsAreFoundByExactNameAndSignature) {
    namespace method = host::method;
    // The handler writes here by reference, so what it received can be compared after each call;
    // the local must outlive the registration, which is removed further down.
    std::vector<host::Arg> got;
    host::registerMethod(method::doJniMessage, [&](const std::vector<host::Arg>& a) {
        got = a;
        return host::Result{};
    });
    host::registerMethod(method::consentRequest, [](const auto&) { return host::Result{true}; });
    // Deliberately a string for a method that is called as a boolean below. The method counts as
    // found, so the answer is false and not an empty optional.
    host::registerMethod(method::getConsentOn, [](const auto&) { return host::Result{std::string("x")}; });
    host::registerMethod(method::agm_getLanguage,
                         [](const auto&) { return host::Result{std::string("ko")}; });

    EXPECT_TRUE(host::callStaticVoid(method::doJniMessage, {76, 3, 0}));
    EXPECT_EQ(got, (std::vector<host::Arg>{76, 3, 0}));
    EXPECT_TRUE(host::callStaticVoid(kCls, "doJniMessage", "(III)V", {77, 4, 0})) << "a row's own strings";
    EXPECT_EQ(got, (std::vector<host::Arg>{77, 4, 0}));
    EXPECT_FALSE(host::callStaticVoid(kCls, "doJniMessage", "(II)V", {76, 3}))
        << "signature is part of the key";
    EXPECT_FALSE(host::callStaticVoid("com/brelvox/Other", "doJniMessage", "(III)V", {76, 3, 0}));
    EXPECT_EQ(host::callStaticBoolean(method::consentRequest), std::optional<bool>(true));
    EXPECT_EQ(host::callStaticBoolean(method::getConsentOn), std::optional<bool>(false))
        << "a handler answering the wrong type answers false";
    EXPECT_EQ(host::callStaticString(method::agm_getLanguage), std::optional<std::string>("ko"));
    EXPECT_EQ(host::callStaticString(method::agm_getPackage), std::nullopt) << "nobody provides it";

    // Removing one row leaves the others registered; consentRequest goes only with clearRegistry,
    // which the last check shows.
    host::unregisterMethod(method::doJniMessage);
    EXPECT_FALSE(host::callStaticVoid(method::doJniMessage, {76, 3, 0}));
    host::clearRegistry();
    EXPECT_EQ(host::callStaticBoolean(method::consentRequest), std::nullopt);
}

TEST_F(HostTest, OnlyRowsOfTheTableCanBeProvided) {
    const host::Method& message = host::method::doJniMessage;
    int runs = 0;
    // One counter serves the whole test, so the number of runs tells whether the row's original
    // handler was the one called.
    auto count = [&](const std::vector<host::Arg>&) {
        ++runs;
        return host::Result{};
    };
    // A copy of a row provides the row itself.
    const host::Method copy = message;
    host::registerMethod(copy, count);
    EXPECT_TRUE(host::callStaticVoid(message, {1, 0, 0}));
    EXPECT_EQ(runs, 1);
    // A Method made by hand that claims the row's place is not that row: registering it changes
    // nothing, and calling it finds nothing.
    const host::Method forged{message.row, kCls, "doJniMessage", "(I)V", ""};
    // The forged signature is "(I)V" under the real row's number. Were the number alone trusted,
    // this would replace the counting handler, and the unregister after it would leave the row
    // empty.
    host::registerMethod(forged, [](const auto&) { return host::Result{}; });
    host::unregisterMethod(forged);
    EXPECT_FALSE(host::callStaticVoid(forged, {1}));
    EXPECT_TRUE(host::callStaticVoid(message, {2, 0, 0})) << "the row kept its handler";
    // One run through the copy's registration and one after the forged attempts; the forged call
    // itself added none.
    EXPECT_EQ(runs, 2);
}

TEST_F(HostTest, HandlerMayUnregisterItselfWhileRunning) {
    int runs = 0;
    // The handler drops its own entry and then still returns a value, so the registry must keep
    // the callable alive until the call is over, even though its entry is gone.
    host::registerMethod(host::method::showPrivacyOptions, [&](const auto&) {
        ++runs;
        host::unregisterMethod(host::method::showPrivacyOptions);
        return host::Result{};
    });
    EXPECT_TRUE(host::callStaticVoid(host::method::showPrivacyOptions));
    EXPECT_FALSE(host::callStaticVoid(host::method::showPrivacyOptions));
    EXPECT_EQ(runs, 1);
}

// The 127-byte cut of the text calls: never half a character, invalid bytes replaced first.
TEST(Utf8Cut, NeverSplitsACharacter) {
    const std::string ga = "가";    // 3 bytes
    const std::string emoji = "😀";  // 4 bytes
    struct Case {
        const char* name;
        std::string in;
        size_t max;
        std::string out;
    };
    // A cut that lands inside a character falls back to where that character starts: 126 letters
    // and a 4-byte emoji make 130 bytes, byte 127 would be the emoji's first, so 126 remain. With
    // 123 letters the sum is exactly 127 and the emoji stays.
    const Case cases[] = {
        {"ascii exactly at the limit", std::string(127, 'a'), 127, std::string(127, 'a')},
        {"ascii one over", std::string(128, 'a'), 127, std::string(127, 'a')},
        {"empty", "", 127, ""},
        {"Korean 200 bytes",
         [&] {
             // 66 * 3 + 2 = 200 bytes go in.
             std::string s;
             for (int i = 0; i < 66; ++i) s += ga;
             return s + "ab";
         }(),
         127,
         [&] {
             // 127 / 3 leaves 42 whole characters, 126 bytes; the one byte left over cannot hold a
             // part of the next.
             std::string s;
             for (int i = 0; i < 42; ++i) s += ga;
             return s;
         }()},
        {"cut after the first byte of an emoji", std::string(126, 'a') + emoji, 127, std::string(126, 'a')},
        {"cut after the third byte of an emoji", std::string(124, 'a') + emoji, 127, std::string(124, 'a')},
        {"emoji that fits", std::string(123, 'a') + emoji, 127, std::string(123, 'a') + emoji},
        {"two-byte char at the edge", std::string(126, 'a') + "é", 127, std::string(126, 'a')},
        {"invalid byte replaced",
         "a\xff"
         "b",
         127,
         "a\xEF\xBF\xBD"
         "b"},
        {"cut character in the input", "ab\xEA\xB0", 127, "ab\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = host::truncateUtf8(c.in, c.max);
        EXPECT_EQ(out, c.out);
        // The limit holds for the repaired text, not the input, since one invalid byte grows to
        // the three bytes of U+FFFD.
        EXPECT_LE(out.size(), c.max);
        // Cleaning the result again must change nothing, which proves that the cut left valid
        // UTF-8 behind.
        EXPECT_EQ(host::sanitizeUtf8(out), out);
    }
}

// Modified UTF-8 differs from the standard form in two places: NUL becomes C0 80, and a character
// above U+FFFF is written as its two surrogates with three bytes each. For U+1F600, 0x1F600 -
// 0x10000 = 0xF600; the upper ten bits give D800 + 3D = D83D, the lower ten DC00 + 200 = DE00.
TEST(Utf8Surrogates, ConversionsForJava) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string modified;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"ascii", "Rate", "Rate", u"Rate"},
        {"Hangul", "평가", "평가", u"평가"},
        {"emoji as a surrogate pair", "😀", "\xED\xA0\xBD\xED\xB8\x80", {0xD83D, 0xDE00}},
        {"NUL as two bytes",
         std::string("a\0b", 3),
         "a\xC0\x80"
         "b",
         {u'a', 0, u'b'}},
        {"highest code point", "\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF", {0xDBFF, 0xDFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each form is converted both ways, so a mistake in one direction cannot hide behind the
        // same mistake in the other.
        EXPECT_EQ(host::toModifiedUtf8(c.utf8), c.modified);
        EXPECT_EQ(host::fromModifiedUtf8(c.modified), c.utf8);
        EXPECT_EQ(host::utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(host::utf16ToUtf8(c.utf16), c.utf8);
        // Never a 4-byte sequence for NewStringUTF.
        for (const char b : host::toModifiedUtf8(c.utf8)) EXPECT_LT(static_cast<unsigned char>(b), 0xF0);
    }
    // Lone halves cannot be text: they become U+FFFD.
    EXPECT_EQ(host::fromModifiedUtf8("\xED\xA0\xBD"
                                     "x"),
              "\xEF\xBF\xBD"
              "x");
    // A low half with no high half before it is replaced as well, and its three bytes give one
    // U+FFFD, not three.
    EXPECT_EQ(host::fromModifiedUtf8("\xED\xB8\x80"), "\xEF\xBF\xBD");
    EXPECT_EQ(host::utf16ToUtf8(std::u16string{0xD83D}), "\xEF\xBF\xBD");
    // Only the lone half is replaced; the letter after it is kept and not swallowed as a partner.
    EXPECT_EQ(host::utf16ToUtf8(std::u16string{0xDE00, u'a'}),
              "\xEF\xBF\xBD"
              "a");
    EXPECT_EQ(host::toModifiedUtf8("\xF0\x9F"), "\xEF\xBF\xBD") << "a cut emoji is not passed on";
}

// ---- the bridge ---------------------------------------------------------------------------------

TEST_F(HostTest, BridgeStartsWithItsInitialFields) {
    hNetworkMessage* b = bridge();
    EXPECT_TRUE(b->eventQueue.empty());
    // Capacity, not size: room for ten events is reserved while the queue is still empty.
    EXPECT_GE(b->eventQueue.capacity(), 10u);
    EXPECT_FALSE(b->versionName.has_value());
    EXPECT_EQ(b->countryCode, 0);
    EXPECT_EQ(b->languageIndex, 0);
    EXPECT_EQ(b->nowVersion, 0);
    EXPECT_FALSE(b->signedIn);
    EXPECT_FALSE(b->matchReady);
    EXPECT_FALSE(b->matchCancelled);
    // Fatal on failure, because the checks below dereference both players' records.
    ASSERT_TRUE(b->meInfo && b->enemyInfo);
    EXPECT_EQ(b->meInfo->startSide, -1);
    EXPECT_EQ(b->meInfo->point, 0);
    EXPECT_EQ(b->meInfo->nation, "none");
    EXPECT_EQ(b->meInfo->name, "me");
    EXPECT_EQ(b->enemyInfo->startSide, -1);
    EXPECT_EQ(b->enemyInfo->point, 0);
    EXPECT_EQ(b->enemyInfo->nation, "none");
    EXPECT_EQ(b->enemyInfo->name, "Enemy");
    EXPECT_TRUE(b->isRunning()) << "entered by itself so its timers run";
    EXPECT_EQ(hNetworkMessage::SharedInstance(), b);
}

// Every case runs twice, first with no handler and then with one, so the same call shows both the
// quiet failure and the exact class, name, signature and arguments. The bridge supplies the third
// integer itself: JniMessage gets a code and 11, and the host sees 76, 11, 0.
TEST_F(HostTest, BridgeCallsUseTheExactHostMethods) {
    const std::string s1 = "(Ljava/lang/String;)V";
    const std::string s3 = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    struct Case {
        std::function<void(hNetworkMessage*)> call;
        std::string method;
        std::string signature;
        std::vector<host::Arg> args;
    };
    // In the last case "é" takes two bytes, so with 126 letters the label is 128 bytes long and
    // loses one letter: 2 + 125 = 127. Each of the three texts is cut on its own, and an empty one
    // is passed on as an empty string.
    const Case cases[] = {
        {[](auto* b) { b->JniMessage(HostMessage::Achievement, 11); }, "doJniMessage", "(III)V", {76, 11, 0}},
        {[](auto* b) { b->JniGooglePlayMsgInt(HostMessage::OwnPoints, 300); },
         "doJniMessageInt",
         "(III)V",
         {54, 300, 0}},
        {[](auto* b) { b->analytics_ScreenName("MAINMENU"); },
         "doAnalytics_ScreenName",
         s1,
         {std::string("MAINMENU")}},
        {[](auto* b) { b->analytics_Event("RESULT", "VIEW", "RESULT_VIEW"); },
         "doAnalytics_Event",
         s3,
         {std::string("RESULT"), std::string("VIEW"), std::string("RESULT_VIEW")}},
        {[](auto* b) { b->setToastMsg("hello"); }, "doMsgToast", s1, {std::string("hello")}},
        {[](auto* b) { b->moregameCall("id=7"); }, "doGameCall", s1, {std::string("id=7")}},
        // The 128-byte buffers: 127 bytes pass whole, longer texts are cut at a character.
        {[](auto* b) { b->setToastMsg(std::string(127, 't')); }, "doMsgToast", s1, {std::string(127, 't')}},
        {[](auto* b) { b->analytics_ScreenName(std::string(300, 's')); },
         "doAnalytics_ScreenName",
         s1,
         {std::string(127, 's')}},
        {[](auto* b) { b->analytics_Event(std::string(130, 'c'), "", "é" + std::string(126, 'l')); },
         "doAnalytics_Event",
         s3,
         {std::string(127, 'c'), std::string(), "é" + std::string(125, 'l')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Not found first: nothing happens, nothing breaks.
        clearHostCalls();
        c.call(bridge());
        ASSERT_EQ(hostCalls.size(), 1u);
        EXPECT_FALSE(hostCalls[0].found);

        std::vector<host::Arg> got;
        // The lookup needs all three strings to match, so a wrong signature in the table above
        // stops the test here, before the null row is dereferenced.
        const host::Method* row = host::findMethod(kCls, c.method, c.signature);
        ASSERT_NE(row, nullptr) << "a row of the host's table";
        host::registerMethod(*row, [&](const std::vector<host::Arg>& a) {
            got = a;
            return host::Result{};
        });
        // Drops the record of the failed attempt, so that index 0 below is the call the handler
        // answered.
        clearHostCalls();
        c.call(bridge());
        ASSERT_EQ(hostCalls.size(), 1u);
        EXPECT_EQ(hostCalls[0].className, kCls);
        EXPECT_EQ(hostCalls[0].method, c.method);
        EXPECT_EQ(hostCalls[0].signature, c.signature);
        EXPECT_TRUE(hostCalls[0].found);
        EXPECT_EQ(got, c.args);
        // The handler refers to this round's got, which dies with the round. Some methods also
        // appear in two cases, and the second must again start with nothing registered.
        host::clearRegistry();
    }
}

TEST_F(HostTest, CallbacksReachTheBridge) {
    struct Case {
        const char* name;
        const char* arg;
        // Returns text for numbers too, so one table and one comparison cover every field.
        std::function<std::string(hNetworkMessage*)> read;
        std::string expected;
    };
    // Numbers may carry a sign: "+1500" is stored as 1500 and "-7" stays negative. In the last
    // case the stray byte and the two-byte stump of a character become one U+FFFD each.
    const Case cases[] = {
        {"doneLangageCode", "1", [](auto* b) { return std::to_string(b->languageIndex); }, "1"},
        {"doneCountryCode", "82", [](auto* b) { return std::to_string(b->countryCode); }, "82"},
        {"doneNowVer", "-7", [](auto* b) { return std::to_string(b->nowVersion); }, "-7"},
        {"doneGooPlayEnemyPoint", "+1500", [](auto* b) { return std::to_string(b->enemyInfo->point); },
         "1500"},
        {"doneVerCode", "1.0.3", [](auto* b) { return b->versionName.value_or("(none)"); }, "1.0.3"},
        {"doneGooPlayEnemyName", "Rival 😀", [](auto* b) { return b->enemyInfo->name; }, "Rival 😀"},
        {"doneGooPlayEnemyNation", "kr", [](auto* b) { return b->enemyInfo->nation; }, "kr"},
        {"doneGooPlayNation", "jp", [](auto* b) { return b->meInfo->nation; }, "jp"},
        {"doneGooPlayName", "Ana 😀", [](auto* b) { return b->meInfo->name; }, "Ana 😀"},
        // Bytes that are not text arrive as they would through Java: U+FFFD in their place.
        {"doneGooPlayEnemyName", "R\xffval\xea\xb0", [](auto* b) { return b->enemyInfo->name; },
         "R\xEF\xBF\xBDval\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver().loadLibrary();  // each case on a fresh game, whose bridge is there before any callback
        EXPECT_TRUE(hNetworkMessage::hostCallback(c.name, c.arg));
        // The bridge is fetched after loadLibrary, since a pointer from the round before would
        // belong to the game that was replaced.
        EXPECT_EQ(c.read(bridge()), c.expected);
    }
    // Runs on the bridge of the last case, which already had its enemy name set, so this is a true
    // overwrite and not a first assignment.
    hNetworkMessage::hostCallback("doneGooPlayEnemyName", "Second");
    EXPECT_EQ(bridge()->enemyInfo->name, "Second") << "a new name replaces the old one";
}

TEST_F(HostTest, MalformedCallbacksChangeNothing) {
    // The whole argument has to be a number that fits: letters, an empty text, a trailing "x", a
    // leading space and 99999999999, beyond a 32-bit int, are all refused. The callback goes by
    // its short name, so the full JNI symbol is as unknown as an invented one.
    const std::pair<const char*, const char*> cases[] = {
        {"doneLangageCode", "ko"},
        {"doneLangageCode", ""},
        {"doneLangageCode", "1x"},
        {"doneCountryCode", "99999999999"},
        {"doneNowVer", " 3"},
        {"noSuchCallback", "1"},
        {"Java_com_brelvox_Torvanel_Torvanel_doneLangageCode", "1"},
    };
    for (const auto& [name, arg] : cases) {
        SCOPED_TRACE(::testing::Message() << name << " " << arg);
        EXPECT_FALSE(hNetworkMessage::hostCallback(name, arg));
    }
    // No case reloads the game, so one look after the loop covers them all; 0 is the value each
    // field started with.
    EXPECT_EQ(bridge()->languageIndex, 0);
    EXPECT_EQ(bridge()->countryCode, 0);
    EXPECT_EQ(bridge()->nowVersion, 0);
}

TEST_F(HostTest, OnlineMessagesGoToTheHandler) {
    // The message counts as delivered although nobody listens, and it is not kept for later: "c"
    // is absent from what the handler sees below.
    EXPECT_TRUE(hNetworkMessage::hostCallback("doneGooPlayMessage", "c")) << "no handler: ignored";
    std::vector<std::vector<uint8_t>> seen;
    // The bytes are copied into a vector during the call, so the comparison does not depend on how
    // long the caller's buffer lives.
    bridge()->setOnlineMessageHandler(
        [&](const uint8_t* bytes, size_t n) { seen.emplace_back(bytes, bytes + n); });
    // The zero in the middle shows that the length decides where a message ends, not a terminator.
    const uint8_t raw[] = {99, 0, 200};
    bridge()->doneGooPlayMessage(raw, sizeof raw);
    bridge()->doneGooPlayMessage(nullptr, 0);
    // Through the named callback the text arrives as its two bytes, without the closing zero.
    hNetworkMessage::hostCallback("doneGooPlayMessage", "ab");
    EXPECT_EQ(seen, (std::vector<std::vector<uint8_t>>{{99, 0, 200}, {}, {'a', 'b'}}));
}

TEST_F(HostTest, TheGameEndingEmptiesTheQueue) {
    // adopt takes over the reference the object was created with, so the count is 1 here and 2
    // once the queue holds a copy.
    eng::RefPtr<MessageStack> event = eng::RefPtr<MessageStack>::adopt(MessageStack::createWithStack(203, 4));
    bridge()->eventQueue.push_back(event);
    EXPECT_EQ(event->getReferenceCount(), 2u);
    // The queue's reference must go with the old bridge, bringing the count from 2 back to 1. The
    // local reference keeps the event alive, so its fields can still be read afterwards.
    driver().loadLibrary();  // the old game goes, with its bridge
    EXPECT_EQ(event->getReferenceCount(), 1u);
    EXPECT_EQ(event->eventCode, 203);
    EXPECT_EQ(event->eventValue, 4);
}

}  // namespace
