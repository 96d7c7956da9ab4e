// The table of the host's static methods, and the signatures the host boundary can call.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "host/HostMethods.h"
#include "host/MethodSignature.h"

namespace {

using host::JavaType;
using host::MethodSignature;

// The Java host has these three classes and no others (tests/jni/java holds them).
const std::set<std::string> kHostClasses = {
    "com/brelvox/Torvanel/NetworkJNI",
    "com/brelvox/util/AgreeManager",
    "com/brelvox/util/GdprManager",
};

TEST(HostMethodTable, EveryRowIsAWellFormedMethodOfAHostClass) {
    ASSERT_EQ(std::size(host::kMethods), host::kMethodCount);
    for (size_t i = 0; i < host::kMethodCount; ++i) {
        const host::Method& m = host::kMethods[i];
        SCOPED_TRACE(std::string(m.className) + "." + m.name + " " + m.signature);
        EXPECT_EQ(m.row, i) << "a row knows its own place";
        EXPECT_TRUE(kHostClasses.count(m.className)) << "not one of the host classes";
        EXPECT_TRUE(MethodSignature::parse(m.signature).has_value())
            << "a signature the boundary cannot call";
        EXPECT_FALSE(std::string(m.name).empty());
        const std::string purpose = m.purpose;
        EXPECT_FALSE(purpose.empty()) << "every row says what it is for";
        EXPECT_EQ(purpose.find('\n'), std::string::npos) << "in one line";
    }
}

TEST(HostMethodTable, NoMethodIsThereTwice) {
    std::set<std::tuple<std::string, std::string, std::string>> rows;
    std::set<std::string> names;  // `host METHOD VALUE` finds a row by its name alone
    for (const host::Method& m : host::kMethods) {
        EXPECT_TRUE(rows.emplace(m.className, m.name, m.signature).second) << m.name;
        EXPECT_TRUE(names.insert(m.name).second) << m.name;
    }
}

TEST(HostMethodTable, RowsAreFoundByNameAndByTheirExactStrings) {
    for (const host::Method& m : host::kMethods) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(host::findMethod(m.name), &m);
        EXPECT_EQ(host::findMethod(m.className, m.name, m.signature), &m);
        EXPECT_EQ(host::rowOf(m), &m);
        const host::Method copy = m;
        EXPECT_EQ(host::rowOf(copy), &m) << "a copy stands for its row";
    }
    const host::Method& message = host::method::doJniMessage;
    EXPECT_STREQ(message.className, "com/brelvox/Torvanel/NetworkJNI");
    EXPECT_STREQ(message.name, "doJniMessage");
    EXPECT_STREQ(message.signature, "(III)V");

    EXPECT_EQ(host::findMethod("noSuchMethod"), nullptr);
    EXPECT_EQ(host::findMethod("DOJNIMESSAGE"), nullptr) << "names are case-sensitive, as in Java";
    EXPECT_EQ(host::findMethod(message.className, message.name, "(II)V"), nullptr);
    EXPECT_EQ(host::findMethod("com/brelvox/util/AgreeManager", message.name, message.signature), nullptr);
    // A Method put together by hand is no row, whatever row number it claims.
    const host::Method forged{message.row, message.className, message.name, "(II)V", ""};
    EXPECT_EQ(host::rowOf(forged), nullptr);
    const host::Method outside{host::kMethodCount, message.className, message.name, message.signature, ""};
    EXPECT_EQ(host::rowOf(outside), nullptr);
}

TEST(HostMethodSignature, ParsesWhatTheBoundaryPassesAndNothingElse) {
    // JNI's own letters for the types, as the signatures below spell them.
    // NOLINTNEXTLINE(readability-identifier-naming)
    const JavaType I = JavaType::Int, Z = JavaType::Boolean, S = JavaType::String, V = JavaType::Void;
    struct Good {
        const char* jni;
        std::vector<JavaType> parameters;
        JavaType result;
    };
    const Good good[] = {
        {"()V", {}, V},
        {"(III)V", {I, I, I}, V},
        {"()Z", {}, Z},
        {"()Ljava/lang/String;", {}, S},
        {"(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {S, S, S}, V},
        {"(ZLjava/lang/String;I)Z", {Z, S, I}, Z},
    };
    for (const Good& c : good) {
        SCOPED_TRACE(c.jni);
        const auto parsed = MethodSignature::parse(c.jni);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, (MethodSignature{c.parameters, c.result}));
    }
    const char* bad[] = {
        "",
        "V",
        "I)V",
        "(",
        "()",
        "(I",
        "(I)",
        "()ZZ",
        "()V ",
        "(V)V",                   // void is no parameter
        "()I",                    // int results are not passed back
        "(J)V",                   // long
        "([I)V",                  // array
        "(Ljava/lang/Object;)V",  // another class
        "(Ljava/lang/String)V",   // the class name without its ';'
        "(Ljava/lang/String;",    // no result
        "()Ljava/lang/StringBuilder;",
    };
    for (const char* jni : bad) EXPECT_FALSE(MethodSignature::parse(jni).has_value()) << '"' << jni << '"';
}

}  // namespace
