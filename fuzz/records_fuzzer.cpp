// libFuzzer entry over the record loader: any bytes as "GameData.plist", loaded at start-up and
// then saved over. Neither may crash or leak; the save must leave a readable file and keep an
// unreadable one aside.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "ScratchDir.h"
#include "app/Game.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessDevices.h"
#include "engine/io/Plist.h"
#include "state/hGamehandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Engine engine(eng::headless::backend());  // a fresh one for every input
    auto* files = eng::FileUtils::getInstance();
    files->setWritablePath(fuzz::scratchDir());
    const std::string path = fuzz::scratchDir() + hGamehandler::kRecordFile;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    {
        const Game game;  // owns the game's objects for this input, and drops them at its end
        hGamehandler* state = hGamehandler::sharedInstand();
        state->gameData_Load();  // as the launch does
        // The first input byte picks a save kind, so every kind meets every kind of file.
        const auto kind = static_cast<_saveGameDataKind>(size > 0 ? data[0] % 10 : 0);
        const bool untouched = kind == _saveGameDataKind::SurvivalTip && state->survivalPlayCount >= 5;
        state->gameData_Save(kind, size > 1 ? data[1] : 0);

        // Whatever was there, the save leaves a file that reads back as a dictionary (except the
        // survival tip past its limit, which writes nothing), and a file it could not read is kept.
        if (!untouched) {
            std::optional<std::string> text = files->getStringFromFile(path, 1 << 20);
            if (!text || !eng::plist::parseDictionary(*text)) __builtin_trap();
            const std::string bad = fuzz::scratchDir() + hGamehandler::kDamagedRecordFile;
            if (files->isFileExist(bad)) {
                std::optional<std::string> kept = files->getStringFromFile(bad, 1 << 20);
                if (!kept || *kept != std::string(reinterpret_cast<const char*>(data), size))
                    __builtin_trap();
            }
        }
    }
    eng::AutoreleasePool::drain();
    ::unlink(path.c_str());
    ::unlink((fuzz::scratchDir() + hGamehandler::kDamagedRecordFile).c_str());
    return 0;
}
