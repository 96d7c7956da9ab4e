#pragma once
// A file only its owner may read (keys, credentials), written whole or not at all: a temporary
// file beside it with mode 0600, flushed to the disk, then renamed over it.
#include <optional>
#include <string>

namespace online {

/// False (nothing replaced) when it cannot be written.
bool writeSecretFile(const std::string& path, const std::string& text);
/// The whole file; nullopt when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace online
