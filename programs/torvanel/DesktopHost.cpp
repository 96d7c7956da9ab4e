#include "DesktopHost.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>

#include "DesktopNotes.h"
#include "OnlineSession.h"
#include "engine/Engine.h"
#include "engine/backend/Backend.h"
#include "host/Host.h"
#include "host/HostMessage.h"

extern char** environ;

namespace {

// Where the note sits and how it looks, in design units of the 480 x 800 area: in the band
// between the menus' middle buttons and their top row, clear of every button of the main menu,
// its side bar and the popups (their buttons sit lower).
constexpr float kToastY = 620.f;
constexpr float kToastFontSize = 20.f;
constexpr float kToastPadX = 14.f, kToastPadY = 8.f;
// The width of the box with its padding: 420 less 14 on either side leaves 392 for the text.
constexpr float kToastMaxWidth = 420.f;
// Black at alpha 190 of 255, so about a quarter of the picture behind still shows through.
constexpr eng::Color4B kToastBox{0, 0, 0, 190};

// Language codes in the game's language order.
constexpr const char* kCodes[DesktopHost::kLanguageCount] = {"en", "ko", "ja", "zh", "es", "ru", "pt", "de",
                                                             "fr", "zh", "it", "th", "id", "vi", "hi", "tr"};
// "zh" stands in the table twice, at 3 and 9, and a plain search would find only the first.
// languageIndexForLocale picks between them with these two indices, which must follow any
// reordering of the table.
constexpr int kTraditionalChinese = 3;
constexpr int kSimplifiedChinese = 9;

// What the messages that the log names mean.
struct Meaning {
    // Used only to make log lines readable; a message without a row is logged by its numbers
    // alone.
    HostMessage message;
    const char* what;
};
constexpr Meaning kMeanings[] = {
    {HostMessage::WinCount, "leaderboard wins"},
    {HostMessage::SurvivalTopScore, "leaderboard survival"},
    {HostMessage::OnlineTotal, "leaderboard online"},
    {HostMessage::Achievement, "achievement"},
    {HostMessage::EnemyDestroyed, "achievement enemy"},
    {HostMessage::OnlineGained, "online points gained"},
    {HostMessage::ShowLeaderboards, "show leaderboards"},
    {HostMessage::ShowAchievements, "show achievements"},
    {HostMessage::PopupOpened, "popup open"},
    {HostMessage::PopupClosed, "popup close"},
    {HostMessage::Share, "share"},
    {HostMessage::StorePage, "store page"},
    {HostMessage::RateInStore, "review"},
    {HostMessage::SocialPage, "social page"},
    {HostMessage::VideoChannel, "video channel"},
    {HostMessage::SignIn, "sign in"},
    {HostMessage::SignOut, "sign out"},
    {HostMessage::QuickMatch, "quick match"},
};

// A missing argument or one of another type reads as empty text, so the handlers need no checks of
// their own; intArg does the same with 0.
std::string textArg(const std::vector<host::Arg>& args, size_t i) {
    if (i < args.size())
        if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    return {};
}

int intArg(const std::vector<host::Arg>& args, size_t i) {
    if (i < args.size())
        if (auto* v = std::get_if<int32_t>(&args[i])) return *v;
    return 0;
}

/// A log line stays one line whatever the text holds.
std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

// Returns the full path of the first executable match in PATH order, or an empty string when there
// is none.
std::string findInPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // With "/a:/b" the entries start at 0 and 3; the last one ends at the string's length, 5, so
    // the next start is 6 and the loop ends.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        // By convention an empty PATH entry means the working directory; it is skipped here.
        if (!dir.empty()) {
            std::string full = dir + "/" + program;
            if (access(full.c_str(), X_OK) == 0) return full;
        }
        start = end + 1;
    }
    return {};
}

/// The log opened for appending, or nullptr with the reason in `why`. A link in its place is not
/// followed (it could lead out of the writable directory), a FIFO is not waited on (no reader
/// would hang the program before its first frame), and anything but a regular file is refused.
std::FILE* openLog(const std::string& path, std::string& why) {
    // O_CLOEXEC keeps the descriptor out of the link opener that openLink spawns, and O_APPEND
    // makes every write go to the end of the log.
    const int fd = ::open(
        path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        // ELOOP is how open reports a link refused by O_NOFOLLOW; its standard text would not tell
        // the user that.
        why = errno == ELOOP ? "a symbolic link" : std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    // Examines the descriptor already open and not the path, so the file tested is the very one
    // that will be written.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor and closes it. On failure it still belongs to this
    // function, and the reason is read before close can change errno.
    std::FILE* file = ::fdopen(fd, "a");
    if (!file) {
        why = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

bool isWebAddress(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); });
}

}  // namespace

DesktopHost::DesktopHost(Options options)
    : options_(std::move(options)),
      service_({options_.writableDir, options_.languageIndex, nullptr,
                [this](const std::string& text) { showToast(text); },
                [this](const std::string& line) { log(oneLine(line)); }, nullptr}) {
    std::string dir = options_.writableDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    logPath_ = dir + kLogName;
    if (options_.languageIndex < 0 || options_.languageIndex >= kLanguageCount) options_.languageIndex = 0;
}

DesktopHost::~DesktopHost() {
    eng::setPlatformLogSink(nullptr, nullptr);
    for (int pid : children_) waitpid(pid, nullptr, WNOHANG);
}

// Returns an index into kCodes, or -1 when the locale names no language of the game. "pt_BR.UTF-8"
// is cut to "pt_BR", then split into "pt" and "BR", and gives 6; "zh_TW" gives 3, a bare "zh"
// gives 9, and "C" fails the two-letter test.
int DesktopHost::languageIndexForLocale(const std::string& locale) {
    // "ll_CC.charset@modifier": the language, then the country or script that tells the two
    // written forms of Chinese apart.
    std::string s = locale.substr(0, locale.find_first_of(".@"));
    std::string lang = s.substr(0, s.find_first_of("_-"));
    // Without a separator the language is the whole string, and a substr starting beyond its end
    // would throw, hence the size test.
    std::string rest = lang.size() < s.size() ? s.substr(lang.size() + 1) : std::string();
    for (char& c : lang) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : rest) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (lang.size() != 2) return -1;
    if (lang == "zh")
        return (rest == "TW" || rest == "HK" || rest == "MO" || rest == "HANT") ? kTraditionalChinese
                                                                                : kSimplifiedChinese;
    if (lang == "in") lang = "id";  // the old code for Indonesian
    for (int i = 0; i < kLanguageCount; ++i)
        if (lang == kCodes[i]) return i;
    return -1;
}

const char* DesktopHost::languageCode(int languageIndex) {
    if (languageIndex < 0 || languageIndex >= kLanguageCount) return kCodes[0];
    return kCodes[languageIndex];
}

void DesktopHost::install() {
    using Args = std::vector<host::Arg>;
    namespace method = host::method;
    struct Behaviour {
        const host::Method& method;
        host::Handler handler;
    };
    // What the desktop does for each row of the host's table.
    const Behaviour behaviours[] = {
        {method::doJniMessage,
         [this](const Args& a) {
             onMessage(intArg(a, 0), intArg(a, 1), false);
             return host::Result{};
         }},
        {method::doJniMessageInt,
         [this](const Args& a) {
             onMessage(intArg(a, 0), intArg(a, 1), true);
             return host::Result{};
         }},
        {method::doAnalytics_ScreenName,
         [this](const Args& a) {
             log("analytics screen " + oneLine(textArg(a, 0)));
             return host::Result{};
         }},
        {method::doAnalytics_Event,
         [this](const Args& a) {
             log("analytics event " + oneLine(textArg(a, 0)) + " " + oneLine(textArg(a, 1)) + " " +
                 oneLine(textArg(a, 2)));
             return host::Result{};
         }},
        {method::doMsgToast,
         [this](const Args& a) {
             showToast(textArg(a, 0));
             return host::Result{};
         }},
        {method::doGameCall,
         [this](const Args& a) {
             log("gamecall " + oneLine(textArg(a, 0)));
             return host::Result{};
         }},
        {method::agm_getLanguage,
         [this](const Args&) { return host::Result{std::string(languageCode(languageIndex()))}; }},
        {method::agm_getPackage, [](const Args&) { return host::Result{std::string(kPackageName)}; }},
        {method::agm_openUrl,
         [this](const Args& a) {
             openLink(textArg(a, 0));
             return host::Result{};
         }},
        // No privacy law asks for consent on the desktop: "consent request" answers that the
        // process is done (the game then skips the consent screen), and the privacy options do not
        // apply.
        {method::consentRequest, [](const Args&) { return host::Result{true}; }},
        {method::getConsentProcessEnd, [](const Args&) { return host::Result{true}; }},
        {method::getConsentOn, [](const Args&) { return host::Result{false}; }},
        {method::showPrivacyOptions,
         [this](const Args&) {
             log("privacy options");
             return host::Result{};
         }},
    };
    for (const Behaviour& b : behaviours) host::registerMethod(b.method, b.handler);
    // What the game says on the platform log (a save that failed, ...) is in this log too, as
    // the phone's log holds both.
    eng::setPlatformLogSink(
        [](void* self, const char* tag, const char* text) {
            static_cast<DesktopHost*>(self)->log(std::string("log ") + tag + ": " + oneLine(text));
        },
        this);
}

void DesktopHost::onMessage(int code, int arg, bool intCall) {
    std::string line =
        std::string(intCall ? "message-int " : "message ") + std::to_string(code) + " " + std::to_string(arg);
    const auto message = static_cast<HostMessage>(code);
    for (const Meaning& m : kMeanings)
        if (m.message == message) line += std::string(" ") + m.what;
    log(line);
    service_.onMessage(message, arg);
    if (online_ && online::OnlineHost::handles(code)) {
        online_(code, arg);
        return;
    }
    if (const std::optional<DesktopNote> note = desktopnote::forMessage(message)) showNote(*note);
}

const char* DesktopHost::phoneOnlyNote(HostMessage message, int languageIndex) {
    const std::optional<DesktopNote> note = desktopnote::forMessage(message);
    return note ? desktopnote::text(*note, languageIndex) : nullptr;
}

void DesktopHost::showNote(DesktopNote note) {
    showToast(desktopnote::text(note, languageIndex()));
}

void DesktopHost::showToast(const std::string& text) {
    toast_ = text;
    toastUntil_ = eng::Director::getInstance()->getGameTime() + kToastSeconds;
    // The note is drawn over the scene: the next frame shows it even when the scene stands still.
    eng::Director::getInstance()->markChanged();
    log("toast " + oneLine(toast_));
}

void DesktopHost::log(const std::string& line) {
    // The file is opened by the first line logged. A failure is remembered, so it is reported once
    // and not tried again for every later line.
    if (!logFile_ && !logFailed_) {
        std::string why;
        logFile_.reset(openLog(logPath_, why));
        if (!logFile_) {
            logFailed_ = true;
            std::cerr << "torvanel: cannot write " << logPath_ << " (" << why << "); logging is off\n";
        }
    }
    if (!logFile_) return;
    std::fprintf(logFile_.get(), "%.3f %s\n", eng::Director::getInstance()->getGameTime(), line.c_str());
    std::fflush(logFile_.get());  // readers (and a crash) see every line at once
}

// The address is logged in every case. It is printed for the user to open when links are turned
// off, when it is not a web address, when no opener is found or when the opener cannot be started.
void DesktopHost::openLink(const std::string& url) {
    log("link " + oneLine(url));
    const std::string opener =
        options_.openLinks && isWebAddress(url) ? findInPath("xdg-open") : std::string();
    if (opener.empty()) {
        std::cout << "torvanel: open " << oneLine(url) << "\n";
        showNote(DesktopNote::LinkPrinted);
        return;
    }
    // The address is one argument of the opener: no shell ever sees it.
    std::vector<char> prog(opener.begin(), opener.end()), arg(url.begin(), url.end());
    // posix_spawn takes an array of pointers to writable, terminated strings, so both are copied
    // into buffers that live until the call returns.
    prog.push_back('\0');
    arg.push_back('\0');
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, opener.c_str(), nullptr, nullptr, argv, environ) == 0) {
        // A zero result means only that the process was started. Its pid is kept so that poll can
        // collect it later.
        children_.push_back(pid);
        showNote(DesktopNote::LinkOpened);
    } else {
        std::cout << "torvanel: open " << oneLine(url) << "\n";
        showNote(DesktopNote::LinkPrinted);
    }
}

void DesktopHost::poll() {
    service_.update();
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](int pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                    children_.end());
    if (!toast_.empty() && eng::Director::getInstance()->getGameTime() >= toastUntil_) {
        toast_.clear();
        eng::Director::getInstance()->markChanged();
    }
}

std::optional<DesktopHost::NoteFrame> DesktopHost::noteFrame() {
    if (toast_.empty()) return std::nullopt;
    eng::TextStyle style;
    style.fontSize = kToastFontSize;
    style.hAlign = eng::TextHAlignment::CENTER;
    auto* fonts = eng::FontLibrary::getInstance();
    // Short notes keep their own width; long ones wrap to the widest the screen allows, then to the
    // narrowest width that needs no more lines, so that the lines come out even (no word alone
    // on the last one).
    const float widest = kToastMaxWidth - 2 * kToastPadX;
    if (fonts->measure(toast_, style).size.width > widest) {
        style.dimensions = eng::Size(widest, 0);
        const int lines = fonts->measure(toast_, style).lineCount;
        float low = widest * 0.5f, high = widest;
        while (high - low > 1.f) {
            const float mid = (low + high) * 0.5f;
            style.dimensions = eng::Size(mid, 0);
            const eng::TextLayout l = fonts->measure(toast_, style);
            if (l.lineCount <= lines && l.fits)
                high = mid;
            else
                low = mid;
        }
        style.dimensions = eng::Size(std::ceil(high), 0);
    }
    if (toastTextureText_ != toast_ || !toastTexture_) {
        toastTexture_.reset(fonts->render(toast_, style));
        toastTextureText_ = toast_;
    }
    const eng::Size design = eng::Director::getInstance()->getWinSize();
    float w = 200.f, h = kToastFontSize + 4.f;
    if (toastTexture_) {
        w = float(toastTexture_->getPixelsWide());
        h = float(toastTexture_->getPixelsHigh());
    }
    const float cx = design.width * 0.5f;
    NoteFrame frame;
    frame.text = eng::Rect(cx - w * 0.5f, kToastY - h * 0.5f, w, h);
    frame.box = eng::Rect(frame.text.origin.x - kToastPadX, frame.text.origin.y - kToastPadY,
                          w + 2 * kToastPadX, h + 2 * kToastPadY);
    frame.style = style;
    return frame;
}

void DesktopHost::drawOverlay(eng::DrawContext& ctx) {
    const std::optional<NoteFrame> frame = noteFrame();
    if (!frame) return;
    auto quad = [&](eng::Texture* t, const eng::Rect& r, eng::Color4B color) {
        const eng::Vec2 c[4] = {{r.getMinX(), r.getMinY()},
                                {r.getMaxX(), r.getMinY()},
                                {r.getMaxX(), r.getMaxY()},
                                {r.getMinX(), r.getMaxY()}};
        ctx.drawQuad(t, c, eng::Rect(0, 0, 1, 1), color);
    };
    quad(nullptr, frame->box, kToastBox);
    if (toastTexture_) quad(toastTexture_.get(), frame->text, eng::Color4B(255, 255, 255, 255));
}
