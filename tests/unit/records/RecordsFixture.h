#pragma once
// A fresh engine and a fresh game per test, with helpers to plant and read the record file.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/AppMain.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "state/hGamehandler.h"
#include "support/EngineTest.h"

namespace records_test {

/// One host report: the bridge method and its two integers.
struct Report {
    std::string method;  // "doJniMessage" or "doJniMessageInt"
    int code;
    int value;
    bool operator==(const Report& o) const {
        return method == o.method && code == o.code && value == o.value;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Report& r) {
    return os << r.method << "(" << r.code << ", " << r.value << ")";
}

inline Report msg(int code, int arg) {
    return {"doJniMessage", code, arg};
}
inline Report msgInt(int code, int value) {
    return {"doJniMessageInt", code, value};
}

/// A record file with these string values, as a standard plist writer makes it.
inline std::string plistOf(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [k, v] : entries) xml += "\t<key>" + k + "</key>\n\t<string>" + v + "</string>\n";
    return xml + "</dict>\n</plist>\n";
}

class RecordsTest : public support::EngineTest {
protected:
    // The game loaded with the session holds its objects; nothing is launched.
    /// The process ends and starts again: the game object goes with its objects (unsaved values
    /// with them) and a new one takes its place, its record file not read yet.
    void nextRun() {
        torvanelLibraryLoaded();
        loaded_ = false;
    }

    std::string recordPath() const { return writableDir + "GameData.plist"; }
    std::string badPath() const { return writableDir + "GameData.plist.bad"; }

    void writeFile(const std::string& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    /// nullopt-like: "" with ok=false when the file is missing.
    std::string readFile(const std::string& path, bool* ok = nullptr) const {
        std::ifstream in(path, std::ios::binary);
        if (ok) *ok = bool(in);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void plant(const std::vector<std::pair<std::string, std::string>>& entries) const {
        writeFile(recordPath(), plistOf(entries));
    }
    /// The record file as key -> text; empty when missing or unreadable.
    std::map<std::string, std::string> records() const {
        bool ok = false;
        std::string text = readFile(recordPath(), &ok);
        std::map<std::string, std::string> out;
        if (!ok) return out;
        if (auto map = eng::plist::parseDictionary(text))
            for (const auto& [k, v] : *map) out[k] = v.asString();
        return out;
    }
    /// The bridge's integer reports since the last clearHostCalls, in order.
    std::vector<Report> reports() const {
        std::vector<Report> out;
        for (const host::Call& c : hostCalls) {
            if (c.method != "doJniMessage" && c.method != "doJniMessageInt") continue;
            out.push_back({c.method, std::get<int32_t>(c.args.at(0)), std::get<int32_t>(c.args.at(1))});
        }
        return out;
    }
    /// The game state of this run; the first call of a run loads the record file first, as the
    /// launch does (so a test plants the file before it).
    hGamehandler* state() {
        hGamehandler* s = hGamehandler::sharedInstand();
        if (!std::exchange(loaded_, true)) s->gameData_Load();
        return s;
    }

private:
    bool loaded_ = false;
};

}  // namespace records_test
