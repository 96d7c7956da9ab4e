#pragma once
// Directories of a test's own under $TORVANEL_TEST_TMP (else the system's temporary directory).
#include <string>

namespace support {

/// `<base>/<prefix><suite>.<test>/` for the running test ('/' of parameterised names as '_'),
/// emptied and created afresh. Ends with "/".
std::string freshTestDir(const std::string& prefix = "");

}  // namespace support
