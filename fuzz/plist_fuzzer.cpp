// Property-list reader under arbitrary bytes: it must never crash, hang or leak, and whatever it
// accepts must survive our own writer. The first write may clean text up (bytes XML cannot carry
// become U+FFFD, which can also reorder keys); from then on reading and writing is exact.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)eng::plist::parse(text);
    if (std::optional<eng::ValueMap> root = eng::plist::parseDictionary(text)) {
        std::optional<eng::ValueMap> cleaned = eng::plist::parseDictionary(eng::plist::serialize(*root));
        if (!cleaned) __builtin_trap();  // we wrote a file we cannot read
        const std::string written = eng::plist::serialize(*cleaned);
        std::optional<eng::ValueMap> again = eng::plist::parseDictionary(written);
        if (!again || eng::plist::serialize(*again) != written) __builtin_trap();  // not stable
    }
    return 0;
}
