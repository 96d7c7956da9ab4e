#pragma once
// XML property lists (the Apple DTD): read and write. Reading never throws or crashes on bad
// input; the depth of nesting is limited so hostile files cannot exhaust the stack.
#include <optional>
#include <string>

#include "engine/io/Value.h"

namespace eng::plist {

/// The root dictionary, or nullopt when the text is not a plist whose root is a dictionary.
[[nodiscard]] std::optional<ValueMap> parseDictionary(const std::string& xml);
/// Any root value; nullopt when the text is not a plist.
[[nodiscard]] std::optional<Value> parse(const std::string& xml);
/// A complete XML document with the standard header and DTD, UTF-8, that standard plist readers
/// accept. Strings are escaped.
std::string serialize(const ValueMap& root);

}  // namespace eng::plist
