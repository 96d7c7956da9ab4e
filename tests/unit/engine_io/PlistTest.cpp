/*
 * Holds the plist writer and reader to each other, to documents made by other writers and to
 * Python's plistlib. Data first goes through serialize() and parseDictionary() in memory; the
 * PlistFile tests then send it through FileUtils and a real file. sampleMap() supplies strings
 * that are hard to carry in XML, and doc() wraps handwritten bodies so that a case states just the
 * part that matters. A refused input gives an empty optional from the parser, while
 * getValueMapFromFile() turns the same failure into an empty map.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "TempDirTest.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"

namespace {

using eng::Value;
using eng::ValueMap;
using eng::ValueVector;
namespace plist = eng::plist;

// The body goes in unescaped, so a case can pass broken markup on purpose and still have a correct
// header and root element around it.
std::string doc(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

// Texts that the record file and the store really hold: several scripts, XML's special
// characters, spacing that must survive as it is.
ValueMap sampleMap() {
    ValueMap m;
    m["plain"] = "12";
    m["korean"] = "\xEC\x95\x88\xEB\x85\x95";            // 안녕
    m["thai"] = "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1";  // สวั
    m["emoji"] = "\xF0\x9F\x8E\xB2";                     // a four-byte character
    // XML forbids a bare "]]>" in text, and the literal "&amp;" has to return as five characters,
    // so its ampersand must itself be escaped.
    m["xml"] = "a<b>&c\"d'e ]]> &amp;";
    m["spaces"] = "  two  ";
    // An XML reader turns a raw CR LF into a single LF, so the carriage return survives only when
    // it is written as a character reference.
    m["lines"] = "one\ntwo\r\nthree\t";
    m["empty"] = "";
    m["key with <&> \xC3\xA9"] = "k";
    return m;
}

TEST(Plist, RoundTripKeepsEveryStringExactly) {
    const ValueMap m = sampleMap();
    std::optional<ValueMap> back = plist::parseDictionary(plist::serialize(m));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, m);
}

TEST(Plist, RoundTripKeepsTypesAndNesting) {
    // The big number is 2^53 + 1, the first positive integer a double cannot hold; passing it
    // through floating point would return 9007199254740992 and fail the comparison.
    ValueMap inner{{"n", Value(-7)},
                   {"big", Value(9007199254740993LL)},
                   {"r", Value(2.5)},
                   {"t", Value(true)},
                   {"f", Value(false)}};
    // Empty lists and dictionaries are included because they must come back as empty containers of
    // their own kind, not vanish or turn into another type.
    ValueMap m{{"inner", Value(inner)},
               {"list", Value(ValueVector{Value("x"), Value(1), Value(ValueVector{}), Value(ValueMap{})})},
               {"emptyDict", Value(ValueMap{})}};
    std::optional<ValueMap> back = plist::parseDictionary(plist::serialize(m));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, m);
}

TEST(Plist, ReadsWhatOtherWritersProduce) {
    // One dictionary gathers forms that a reader has to accept from elsewhere: a comment before
    // the root value, spaces around a number, hexadecimal, an exponent, CDATA, character
    // references, a date, a repeated key and an oversized integer.
    const std::string text =
        doc("<!-- written elsewhere -->\n<dict>\n\t<key>i</key><integer> 42 </integer>"
            "<key>hex</key><integer>0x1F</integer><key>neg</key><integer>-3</integer>"
            "<key>r</key><real>1e3</real><key>yes</key><true/><key>no</key><false/>"
            "<key>cdata</key><string><![CDATA[<raw>]]></string><key>ref</key><string>&#xC548;&lt;</string>"
            "<key>date</key><date>2026-01-01T00:00:00Z</date><key>dup</key><string>1</string>"
            "<key>dup</key><string>2</string><key>huge</key><integer>99999999999999999999</integer></dict>");
    std::optional<ValueMap> m = plist::parseDictionary(text);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->at("i"), Value(42));
    EXPECT_EQ(m->at("hex"), Value(31));
    EXPECT_EQ(m->at("neg"), Value(-3));
    EXPECT_EQ(m->at("r"), Value(1000.0));
    EXPECT_EQ(m->at("yes"), Value(true));
    EXPECT_EQ(m->at("no"), Value(false));
    EXPECT_EQ(m->at("cdata").asString(), "<raw>");
    EXPECT_EQ(m->at("ref").asString(), "\xEC\x95\x88<");
    // A date has no type of its own here and is kept as its text.
    EXPECT_EQ(m->at("date").asString(), "2026-01-01T00:00:00Z");
    EXPECT_EQ(m->at("dup").asString(), "2");  // the last one wins
    // The twenty-digit number exceeds 9223372036854775807, so it is clamped to the largest 64-bit
    // value rather than refused or wrapped.
    EXPECT_EQ(m->at("huge").asInt64(), INT64_MAX);
}

TEST(Plist, TextThatXmlCannotCarryStillMakesAReadableFile) {
    // The literal is split after \x01 because a hex escape takes every hex digit that follows, and
    // the "b" would become part of it.
    ValueMap m{{"ctl", Value(std::string("a\x01"
                                         "b"))},
               {"bad", Value(std::string("x\xFF\xC3"))}};
    std::optional<ValueMap> back = plist::parseDictionary(plist::serialize(m));
    ASSERT_TRUE(back);
    // EF BF BD is U+FFFD, the replacement character. The control character becomes one of them,
    // and below the two bad bytes FF and C3 become one each, so the text around them is kept.
    EXPECT_EQ(back->at("ctl").asString(),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(back->at("bad").asString(), "x\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Plist, DamagedInputsAreRejectedWithoutCrashing) {
    const std::string good = plist::serialize(sampleMap());
    // The 200 arrays are opened and closed evenly, so depth is the one reason left to refuse the
    // "nested too deep" case.
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "<array>";
    for (int i = 0; i < 200; ++i) deep += "</array>";
    struct Case {
        const char* name;
        std::string text;
    };
    // The binary case gives its length, 12, because the string holds a NUL that would otherwise
    // end it after "bplist00". The other cases each break one rule, and the name is printed when
    // one is wrongly accepted.
    const Case cases[] = {
        {"empty", ""},
        {"not xml", "GameData"},
        {"binary", std::string("bplist00\0\x01\x02\xFF", 12)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"cut at the last byte", good.substr(0, good.size() - 2)},
        {"root is not plist", "<dict><key>a</key><string>b</string></dict>"},
        {"root value is an array", doc("<array><string>a</string></array>")},
        {"two root values", doc("<dict/><dict/>")},
        {"no root value", doc("")},
        {"key without value", doc("<dict><key>a</key></dict>")},
        {"two keys in a row", doc("<dict><key>a</key><key>b</key><string>c</string></dict>")},
        {"value without key", doc("<dict><string>c</string></dict>")},
        {"unknown element", doc("<dict><key>a</key><blob/></dict>")},
        {"bad integer", doc("<dict><key>a</key><integer>12abc</integer></dict>")},
        {"bad real", doc("<dict><key>a</key><real>1.2.3</real></dict>")},
        {"element inside a string", doc("<dict><key>a</key><string>x<b/>y</string></dict>")},
        {"text inside a dict", doc("<dict>stray<key>a</key><string>b</string></dict>")},
        {"nested too deep", doc("<dict><key>a</key>" + deep + "</dict>")},
        {"mismatched tags", doc("<dict><key>a</key><string>b</key></dict>")},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(plist::parseDictionary(c.text)) << c.name;
    }
    // Index 6 is the array-root case, so a case inserted above it shifts this number. It shows
    // that parse() takes any root value and parseDictionary() adds the demand for a dictionary.
    EXPECT_TRUE(plist::parse(cases[6].text)) << "an array root is still a plist";
}

TEST(Plist, DeclaredEntitiesAreNeverExpanded) {
    // Full expansion of b would give four times ten letters, 40 in all; nested further, the same
    // trick grows exponentially.
    const std::string text =
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
        "<plist><dict><key>k</key><string>&b;</string></dict></plist>";
    std::optional<ValueMap> m = plist::parseDictionary(text);
    // Refusing the document and keeping the entity unexpanded are both accepted; the test fails
    // only if the expanded text shows up.
    if (m) {
        EXPECT_EQ(m->at("k").asString().find("aaaa"), std::string::npos);
    }
}

class PlistFile : public iotest::TempDirTest {};

TEST_F(PlistFile, DamagedFileReadsAsEmptyAndSaysSo) {
    auto* files = eng::FileUtils::getInstance();
    const std::string path = dir + "GameData.plist";
    // Both readers are asked about the same path each time: the first cannot tell a missing file
    // from an empty dictionary, the second can.
    EXPECT_TRUE(files->getValueMapFromFile(path).empty());
    EXPECT_FALSE(files->readValueMapFile(path)) << "missing file";

    // The text stops inside the string element, leaving the string and the dictionary unclosed
    // although doc() still adds the closing root tag.
    writeRaw(path, doc("<dict><key>a</key><string>b"));
    EXPECT_TRUE(files->getValueMapFromFile(path).empty());
    EXPECT_FALSE(files->readValueMapFile(path)) << "damaged file";

    ASSERT_TRUE(files->writeValueMapToFile(sampleMap(), path));
    EXPECT_EQ(files->getValueMapFromFile(path), sampleMap());
    EXPECT_EQ(files->readValueMapFile(path), sampleMap());
}

// The standard plist tools must read our files: Python's plistlib is one of them.
TEST_F(PlistFile, PythonPlistlibReadsOurFile) {
    const char* python = "/usr/bin/python3";
    if (!std::filesystem::exists(python)) GTEST_SKIP() << "no python3";
    // Numbers, a flag and a nested list are added to the strings so that the other tool has to
    // recognise each of these element types too.
    ValueMap m = sampleMap();
    m["int"] = Value(5);
    m["real"] = Value(0.25);
    m["flag"] = Value(true);
    m["list"] = Value(ValueVector{Value("a"), Value(ValueMap{{"b", Value("c")}})});
    const std::string path = dir + "check.plist";
    ASSERT_TRUE(eng::FileUtils::getInstance()->writeValueMapToFile(m, path));

    // Python prints the structure back in a fixed form that the test builds the same way.
    const std::string script =
        "import plistlib,sys,json\n"
        "d=plistlib.load(open(sys.argv[1],'rb'))\n"
        "sys.stdout.write(json.dumps(d,sort_keys=True,ensure_ascii=True))\n";
    const std::string scriptPath = dir + "read.py";
    writeRaw(scriptPath, script);
    // Standard error is merged into the pipe, so a Python traceback lands in the output and is
    // printed when the exit status is not zero.
    const std::string cmd = std::string(python) + " " + scriptPath + " " + path + " 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
    // pclose() waits for the process and returns its status; it comes after the read loop has
    // reached the end, so Python cannot be stuck on a full pipe.
    ASSERT_EQ(::pclose(pipe), 0) << output;

    // Keys are in sorted order and non-ASCII text is escaped as UTF-16 units, because of the
    // options given to json.dumps. The four-byte character therefore appears as the pair d83c,
    // dfb2.
    const std::string expected =
        "{\"emoji\": \"\\ud83c\\udfb2\", \"empty\": \"\", \"flag\": true, \"int\": 5, "
        "\"key with <&> \\u00e9\": \"k\", \"korean\": \"\\uc548\\ub155\", \"lines\": "
        "\"one\\ntwo\\r\\nthree\\t\", "
        "\"list\": [\"a\", {\"b\": \"c\"}], \"plain\": \"12\", \"real\": 0.25, \"spaces\": \"  two  \", "
        "\"thai\": \"\\u0e2a\\u0e27\\u0e31\", \"xml\": \"a<b>&c\\\"d'e ]]> &amp;\"}";
    EXPECT_EQ(output, expected);
}

}  // namespace
