// libFuzzer entry over the record loader: any bytes as "GameData.plist", loaded at start-up and
// then saved over. Neither may crash, leak or leave the records unwritable.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "app/hNetworkMessage.h"
#include "app/hSound.h"
#include "engine/Engine.h"
#include "state/hGamehandler.h"

namespace {

const std::string& writableDir() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/records-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp") + "/";
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* files = eng::FileUtils::getInstance();
    files->setWritablePath(writableDir());
    const std::string path = writableDir() + hGamehandler::kRecordFile;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    hGamehandler* state = hGamehandler::sharedInstand();
    // The first input byte picks a save kind, so every kind meets every kind of file.
    const int kind = size > 0 ? data[0] % 10 : 0;
    state->gameData_Save(static_cast<_saveGameDataKind>(kind), size > 1 ? data[1] : 0);

    hGamehandler::releaseInstance();
    hSound::releaseInstance();
    hNetworkMessage::releaseInstance();
    eng::AutoreleasePool::drain();
    ::unlink(path.c_str());
    ::unlink((writableDir() + hGamehandler::kDamagedRecordFile).c_str());
    return 0;
}
