#include "engine/io/Plist.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

#include "engine/io/RealChars.h"
#include "engine/io/Utf8.h"

namespace eng::plist {

namespace {

// Containers nested deeper than this make the whole document fail: the reader recurses once per
// level, and no file of ours comes near it.
constexpr int kMaxDepth = 64;

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isBlank(const char* s) {
    for (; *s; ++s)
        if (!isXmlSpace(*s)) return false;
    return true;
}

bool isText(const pugi::xml_node& n) {
    return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

// The character data of a leaf element (<string>, <key>, ...). An element inside it makes the
// document invalid.
bool leafText(const pugi::xml_node& node, std::string& out) {
    out.clear();
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (isText(c))
            out += c.value();
        else if (c.type() == pugi::node_element)
            return false;
    }
    return true;
}

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isXmlSpace(s[b])) ++b;
    while (e > b && isXmlSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Decimal integers (optionally hexadecimal with 0x, as other plist writers produce). Values beyond
// 64 bits saturate rather than fail, so one odd number does not discard a whole file.
bool parseInteger(const std::string& text, long long& out) {
    std::string s = trimmed(text);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    for (size_t k = i; k < s.size(); ++k) {
        unsigned char c = static_cast<unsigned char>(s[k]);
        if (base == 10 ? !std::isdigit(c) : !std::isxdigit(c)) return false;
    }
    unsigned long long magnitude = 0;
    auto result = std::from_chars(s.data() + i, s.data() + s.size(), magnitude, base);
    bool overflow = result.ec == std::errc::result_out_of_range;
    constexpr auto kMax = static_cast<unsigned long long>(LLONG_MAX);
    if (negative)
        out = (overflow || magnitude > kMax) ? LLONG_MIN : -static_cast<long long>(magnitude);
    else
        out = (overflow || magnitude > kMax) ? LLONG_MAX : static_cast<long long>(magnitude);
    return true;
}

bool parseReal(const std::string& text, double& out) {
    std::string s = trimmed(text);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= s.size()) return false;
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    double value = 0;
    auto [ptr, ec] = realchars::read(first, last, value);
    if (ec == std::errc::result_out_of_range) {
        value = std::strtod(std::string(first, last).c_str(), nullptr);
    } else if (ec != std::errc() || ptr != last) {
        return false;
    }
    out = negative ? -value : value;
    return true;
}

bool readValue(const pugi::xml_node& node, int depth, Value& out);

bool readDict(const pugi::xml_node& node, int depth, ValueMap& out) {
    std::string key;
    bool haveKey = false;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (isText(c)) {
            if (!isBlank(c.value())) return false;
            continue;
        }
        if (c.type() != pugi::node_element) continue;
        if (!haveKey) {
            if (std::strcmp(c.name(), "key") != 0 || !leafText(c, key)) return false;
            haveKey = true;
            continue;
        }
        Value v;
        if (!readValue(c, depth, v)) return false;
        out.insert_or_assign(key, std::move(v));  // a repeated key: the last one wins
        haveKey = false;
    }
    return !haveKey;
}

bool readArray(const pugi::xml_node& node, int depth, ValueVector& out) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (isText(c)) {
            if (!isBlank(c.value())) return false;
            continue;
        }
        if (c.type() != pugi::node_element) continue;
        Value v;
        if (!readValue(c, depth, v)) return false;
        out.push_back(std::move(v));
    }
    return true;
}

// `depth` counts the containers around `node`.
bool readValue(const pugi::xml_node& node, int depth, Value& out) {
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0 || std::strcmp(name, "array") == 0) {
        if (depth >= kMaxDepth) return false;
        if (name[0] == 'd') {
            ValueMap m;
            if (!readDict(node, depth + 1, m)) return false;
            out = Value(std::move(m));
        } else {
            ValueVector v;
            if (!readArray(node, depth + 1, v)) return false;
            out = Value(std::move(v));
        }
        return true;
    }
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        if (node.first_child().type() == pugi::node_element) return false;
        out = Value(name[0] == 't');
        return true;
    }
    std::string text;
    if (!leafText(node, text)) return false;
    // Dates and data stay as their text: nothing of ours needs them decoded.
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 ||
        std::strcmp(name, "data") == 0) {
        out = Value(std::move(text));
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        long long i = 0;
        if (!parseInteger(text, i)) return false;
        out = Value(i);
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        double d = 0;
        if (!parseReal(text, d)) return false;
        out = Value(d);
        return true;
    }
    return false;
}

// ---- writing ----

// Length of the well-formed UTF-8 sequence at s[i] whose code point XML allows, or 0.
size_t validSequence(const std::string& s, size_t i, unsigned& cp) {
    const Utf8::Decoded d = Utf8::decode(s, i);
    if (!d.valid) return 0;  // malformed, overlong, surrogate or beyond Unicode
    cp = d.codePoint;
    if (cp == 0xFFFE || cp == 0xFFFF) return 0;
    if (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') return 0;
    return d.length;
}

// XML text content. What XML 1.0 cannot carry at all (most control characters, malformed UTF-8)
// becomes U+FFFD so the file stays readable by every plist reader; a carriage return is written
// as a reference so that readers do not fold it into a newline.
void appendEscaped(std::string& out, const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned cp = 0;
        size_t len = validSequence(s, i, cp);
        if (len == 0) {
            Utf8::append(out, Utf8::kReplacement);
            ++i;
            continue;
        }
        switch (cp) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                out.append(s, i, len);
        }
        i += len;
    }
}

void writeValue(std::string& out, const Value& v, int indent);

void writeIndent(std::string& out, int indent) {
    out.append(static_cast<size_t>(indent), '\t');
}

void writeLeaf(std::string& out, const char* tag, const std::string& text, int indent) {
    writeIndent(out, indent);
    out += '<';
    out += tag;
    out += '>';
    appendEscaped(out, text);
    out += "</";
    out += tag;
    out += ">\n";
}

std::string realText(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[64];
    auto [ptr, ec] = realchars::write(buf, buf + sizeof buf, d);
    if (ec != std::errc()) return "0";
    std::string s(buf, ptr);
    // A reader that sees "3" would still take it as a real, but "3.0" says so to a person too.
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

// Plists have no null: a NONE value is left out of its container.
void writeMap(std::string& out, const ValueMap& m, int indent) {
    writeIndent(out, indent);
    bool any = false;
    for (const auto& [k, v] : m) any = any || !v.isNull();
    if (!any) {
        out += "<dict/>\n";
        return;
    }
    out += "<dict>\n";
    for (const auto& [k, v] : m) {
        if (v.isNull()) continue;
        writeLeaf(out, "key", k, indent + 1);
        writeValue(out, v, indent + 1);
    }
    writeIndent(out, indent);
    out += "</dict>\n";
}

void writeValue(std::string& out, const Value& v, int indent) {
    switch (v.getType()) {
        case Value::Type::NONE:
            break;
        case Value::Type::STRING:
            writeLeaf(out, "string", v.asString(), indent);
            break;
        case Value::Type::INTEGER:
            writeLeaf(out, "integer", std::to_string(v.asInt64()), indent);
            break;
        case Value::Type::REAL:
            writeLeaf(out, "real", realText(v.asDouble()), indent);
            break;
        case Value::Type::BOOLEAN:
            writeIndent(out, indent);
            out += v.asBool() ? "<true/>\n" : "<false/>\n";
            break;
        case Value::Type::MAP:
            writeMap(out, v.asValueMap(), indent);
            break;
        case Value::Type::VECTOR: {
            const ValueVector& vec = v.asValueVector();
            writeIndent(out, indent);
            bool any = false;
            for (const Value& e : vec) any = any || !e.isNull();
            if (!any) {
                out += "<array/>\n";
                break;
            }
            out += "<array>\n";
            for (const Value& e : vec) writeValue(out, e, indent + 1);
            writeIndent(out, indent);
            out += "</array>\n";
            break;
        }
    }
}

}  // namespace

std::optional<Value> parse(const std::string& xml) {
    pugi::xml_document doc;
    // Whitespace-only text must survive (a string of spaces is data); comments, processing
    // instructions and the DOCTYPE are skipped. pugixml expands only the predefined entities and
    // character references, never entities declared in a DTD.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size(), options, pugi::encoding_auto);
    if (!result) return std::nullopt;
    pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), "plist") != 0) return std::nullopt;
    pugi::xml_node valueNode;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (isText(c)) {
            if (!isBlank(c.value())) return std::nullopt;
            continue;
        }
        if (c.type() != pugi::node_element) continue;
        if (valueNode) return std::nullopt;  // a plist holds exactly one value
        valueNode = c;
    }
    if (!valueNode) return std::nullopt;
    Value v;
    if (!readValue(valueNode, 0, v)) return std::nullopt;
    return v;
}

std::optional<ValueMap> parseDictionary(const std::string& xml) {
    std::optional<Value> v = parse(xml);
    if (!v || v->getType() != Value::Type::MAP) return std::nullopt;
    return v->asValueMap();
}

std::string serialize(const ValueMap& root) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    writeMap(out, root, 0);
    out += "</plist>\n";
    return out;
}

}  // namespace eng::plist
