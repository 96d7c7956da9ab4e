#include "DesktopHost.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "engine/Engine.h"
#include "engine/backend/Backend.h"
#include "host/Host.h"
#include "host/HostMessage.h"

extern char** environ;

namespace {

// Where the note sits and how it looks, in design units of the 480 x 800 area.
constexpr float kToastY = 140.f;
constexpr float kToastFontSize = 20.f;
constexpr float kToastPadX = 14.f, kToastPadY = 8.f;
constexpr float kToastMaxWidth = 420.f;
constexpr eng::Color4B kToastBox{0, 0, 0, 190};

// Language codes in the game's language order.
constexpr const char* kCodes[DesktopHost::kLanguageCount] = {"en", "ko", "ja", "zh", "es", "ru", "pt", "de",
                                                             "fr", "zh", "it", "th", "id", "vi", "hi", "tr"};
constexpr int kTraditionalChinese = 3;
constexpr int kSimplifiedChinese = 9;

// What the messages that the log names mean.
struct Meaning {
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

// What needs the phone's game service, which the desktop does not have: the player is told so.
constexpr HostMessage kGameServiceMessages[] = {HostMessage::SignIn, HostMessage::QuickMatch,
                                                HostMessage::AcceptInvitation, HostMessage::ShowLeaderboards,
                                                HostMessage::ShowAchievements};
constexpr const char* kNoGameService = "Online play, rankings and achievements need the phone's game service";

// What else only the phone has, said in the player's language when the game asks for it: one row a
// host message, its note in the game's language order (en ko ja zh-Hant es ru pt de fr zh-Hans it
// th id vi hi tr).
struct Note {
    HostMessage message;
    const char* text[DesktopHost::kLanguageCount];
};
constexpr Note kPhoneOnlyNotes[] = {
    {HostMessage::Share,
     {"Sharing works on the phone only", "공유는 휴대폰에서만 할 수 있습니다",
      "シェアはスマートフォン版でのみ利用できます", "分享功能僅限手機版",
      "Compartir solo está disponible en el móvil", "Поделиться можно только на телефоне",
      "Compartilhar só está disponível no celular", "Teilen ist nur auf dem Handy möglich",
      "Le partage n'est possible que sur le téléphone", "分享功能仅限手机版",
      "La condivisione è disponibile solo sul telefono", "แชร์ได้เฉพาะบนโทรศัพท์เท่านั้น",
      "Berbagi hanya tersedia di ponsel", "Chỉ có thể chia sẻ trên điện thoại", "शेयर करना केवल फ़ोन पर उपलब्ध है",
      "Paylaşma yalnızca telefonda kullanılabilir"}},
    {HostMessage::VideoChannel,
     {"The video channel opens on the phone only", "동영상 채널은 휴대폰에서만 열 수 있습니다",
      "動画チャンネルはスマートフォン版でのみ開けます", "影片頻道僅能在手機版開啟",
      "El canal de vídeos solo se abre en el móvil", "Видеоканал открывается только на телефоне",
      "O canal de vídeos só abre no celular", "Der Videokanal öffnet sich nur auf dem Handy",
      "La chaîne vidéo ne s'ouvre que sur le téléphone", "视频频道仅能在手机版打开",
      "Il canale video si apre solo sul telefono", "ช่องวิดีโอเปิดได้เฉพาะบนโทรศัพท์",
      "Kanal video hanya bisa dibuka di ponsel", "Kênh video chỉ mở được trên điện thoại",
      "वीडियो चैनल केवल फ़ोन पर खुलता है", "Video kanalı yalnızca telefonda açılır"}},
    {HostMessage::StorePage,  // more games, without a catalogue to show
     {"More games are in the store on your phone", "더 많은 게임은 휴대폰의 스토어에서 만나 보세요",
      "ほかのゲームはスマートフォンのストアでどうぞ", "更多遊戲請至手機的商店查看",
      "Encontrarás más juegos en la tienda de tu móvil", "Другие игры ищите в магазине на телефоне",
      "Mais jogos na loja do seu celular", "Weitere Spiele findest du im Store auf deinem Handy",
      "D'autres jeux vous attendent dans la boutique de votre téléphone", "更多游戏请前往手机上的应用商店",
      "Altri giochi ti aspettano nello store del telefono", "ดูเกมอื่น ๆ ได้ที่สโตร์ในโทรศัพท์ของคุณ",
      "Game lainnya ada di toko aplikasi ponselmu", "Xem thêm trò chơi trong cửa hàng trên điện thoại",
      "और गेम आपके फ़ोन के स्टोर में मिलेंगे", "Diğer oyunlar telefonunuzdaki mağazada"}},
    {HostMessage::RateInStore,
     {"Rate the game in the store on your phone", "게임 평가는 휴대폰의 스토어에서 할 수 있습니다",
      "評価はスマートフォンのストアからお願いします", "請在手機的商店為遊戲評分",
      "Puedes valorar el juego en la tienda de tu móvil", "Оценить игру можно в магазине на телефоне",
      "Avalie o jogo na loja do seu celular", "Bewerten kannst du das Spiel im Store auf deinem Handy",
      "Notez le jeu dans la boutique de votre téléphone", "请在手机上的应用商店为游戏评分",
      "Puoi valutare il gioco nello store del telefono", "ให้คะแนนเกมได้ที่สโตร์ในโทรศัพท์ของคุณ",
      "Beri nilai game ini di toko aplikasi ponselmu", "Hãy đánh giá trò chơi trong cửa hàng trên điện thoại",
      "गेम को अपने फ़ोन के स्टोर में रेट करें", "Oyunu telefonunuzdaki mağazada puanlayabilirsiniz"}},
    {HostMessage::SocialPage,
     {"The community page opens on the phone only", "커뮤니티 페이지는 휴대폰에서만 열 수 있습니다",
      "コミュニティページはスマートフォン版でのみ開けます", "社群頁面僅能在手機版開啟",
      "La página de la comunidad solo se abre en el móvil",
      "Страница сообщества открывается только на телефоне", "A página da comunidade só abre no celular",
      "Die Community-Seite öffnet sich nur auf dem Handy",
      "La page de la communauté ne s'ouvre que sur le téléphone", "社区页面仅能在手机版打开",
      "La pagina della community si apre solo sul telefono", "หน้าชุมชนเปิดได้เฉพาะบนโทรศัพท์",
      "Halaman komunitas hanya bisa dibuka di ponsel", "Trang cộng đồng chỉ mở được trên điện thoại",
      "कम्युनिटी पेज केवल फ़ोन पर खुलता है", "Topluluk sayfası yalnızca telefonda açılır"}},
};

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

std::string findInPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            std::string full = dir + "/" + program;
            if (access(full.c_str(), X_OK) == 0) return full;
        }
        start = end + 1;
    }
    return {};
}

bool isWebAddress(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); });
}

}  // namespace

DesktopHost::DesktopHost(Options options) : options_(std::move(options)) {
    std::string dir = options_.writableDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    logPath_ = dir + kLogName;
    if (options_.languageIndex < 0 || options_.languageIndex >= kLanguageCount) options_.languageIndex = 0;
}

DesktopHost::~DesktopHost() {
    for (int pid : children_) waitpid(pid, nullptr, WNOHANG);
}

int DesktopHost::languageIndexForLocale(const std::string& locale) {
    // "ll_CC.charset@modifier": the language, then the country or script that tells the two
    // written forms of Chinese apart.
    std::string s = locale.substr(0, locale.find_first_of(".@"));
    std::string lang = s.substr(0, s.find_first_of("_-"));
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

std::string DesktopHost::localeFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return {};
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
}

void DesktopHost::onMessage(int code, int arg, bool intCall) {
    std::string line =
        std::string(intCall ? "message-int " : "message ") + std::to_string(code) + " " + std::to_string(arg);
    const auto message = static_cast<HostMessage>(code);
    for (const Meaning& m : kMeanings)
        if (m.message == message) line += std::string(" ") + m.what;
    log(line);
    if (std::find(std::begin(kGameServiceMessages), std::end(kGameServiceMessages), message) !=
        std::end(kGameServiceMessages))
        showToast(kNoGameService);
    for (const Note& n : kPhoneOnlyNotes)
        if (n.message == message) showToast(n.text[options_.languageIndex]);
}

const char* DesktopHost::phoneOnlyNote(HostMessage message, int languageIndex) {
    if (languageIndex < 0 || languageIndex >= kLanguageCount) languageIndex = 0;
    for (const Note& n : kPhoneOnlyNotes)
        if (n.message == message) return n.text[languageIndex];
    return nullptr;
}

void DesktopHost::showToast(const std::string& text) {
    toast_ = text;
    toastUntil_ = eng::Director::getInstance()->getGameTime() + kToastSeconds;
    log("toast " + oneLine(toast_));
}

void DesktopHost::log(const std::string& line) {
    if (!logFile_ && !logFailed_) {
        logFile_.reset(std::fopen(logPath_.c_str(), "a"));
        if (!logFile_) {
            logFailed_ = true;
            std::cerr << "torvanel: cannot write " << logPath_ << "; host messages are not logged\n";
        }
    }
    if (!logFile_) return;
    std::fprintf(logFile_.get(), "%.3f %s\n", eng::Director::getInstance()->getGameTime(), line.c_str());
    std::fflush(logFile_.get());  // readers (and a crash) see every line at once
}

void DesktopHost::openLink(const std::string& url) {
    log("link " + oneLine(url));
    const std::string opener =
        options_.openLinks && isWebAddress(url) ? findInPath("xdg-open") : std::string();
    if (opener.empty()) {
        std::cout << "torvanel: open " << oneLine(url) << "\n";
        return;
    }
    // The address is one argument of the opener: no shell ever sees it.
    std::vector<char> prog(opener.begin(), opener.end()), arg(url.begin(), url.end());
    prog.push_back('\0');
    arg.push_back('\0');
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, opener.c_str(), nullptr, nullptr, argv, environ) == 0) {
        children_.push_back(pid);
    } else {
        std::cout << "torvanel: open " << oneLine(url) << "\n";
    }
}

void DesktopHost::poll() {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](int pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                    children_.end());
    if (!toast_.empty() && eng::Director::getInstance()->getGameTime() >= toastUntil_) toast_.clear();
}

void DesktopHost::drawOverlay(eng::DrawContext& ctx) {
    if (toast_.empty()) return;
    if (toastTextureText_ != toast_ || !toastTexture_) {
        eng::TextStyle style;
        style.fontSize = kToastFontSize;
        style.hAlign = eng::TextHAlignment::CENTER;
        auto* fonts = eng::FontLibrary::getInstance();
        // Short notes keep their own width; long ones wrap to the widest the screen allows.
        if (fonts->measure(toast_, style).size.width > kToastMaxWidth - 2 * kToastPadX)
            style.dimensions = eng::Size(kToastMaxWidth - 2 * kToastPadX, 0);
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
    auto quad = [&](eng::Texture* t, float hw, float hh, eng::Color4B color) {
        const eng::Vec2 c[4] = {{cx - hw, kToastY - hh},
                                {cx + hw, kToastY - hh},
                                {cx + hw, kToastY + hh},
                                {cx - hw, kToastY + hh}};
        ctx.drawQuad(t, c, eng::Rect(0, 0, 1, 1), color);
    };
    quad(nullptr, w * 0.5f + kToastPadX, h * 0.5f + kToastPadY, kToastBox);
    if (toastTexture_) quad(toastTexture_.get(), w * 0.5f, h * 0.5f, eng::Color4B(255, 255, 255, 255));
}
