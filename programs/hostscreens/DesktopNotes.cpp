/*
 * Holds the wording of the desktop notes in sixteen languages and decides which host messages call
 * for one. The two functions are separate steps: forMessage turns a host message into a note or
 * into nothing, and text turns a note and a language number into the words to show. The note's
 * enum value is the row of the table and the language number is the column, so the order of both
 * is part of the data. Everything here is constant and nothing is kept between calls, so neither
 * function has to be called before the other.
 */
#include "DesktopNotes.h"

#include "state/NationWordTable.h"

namespace desktopnote {

namespace {

// Stops the build when the column count declared in the header and the game's own language count
// differ, for instance after a language is added to only one of them. It compares the counts
// alone: two languages swapped inside a row still compile, so the column order has to be kept by
// hand. A row with too many texts does not compile, but one with too few does, and its last
// entries are then null pointers.
static_assert(kLanguageCount == nationword::kLanguageCount, "the game's languages, in its order");

using Texts = const char* const[kLanguageCount];

// One text a line, in the game's language order:
// en, ko, ja, zh-Hant, es, ru, pt, de, fr, zh-Hans, it, th, id, vi, hi, tr.
// clang-format off
constexpr Texts kNotes[int(DesktopNote::COUNT)] = {
    // SignIn
    {
        "Online play needs the phone's game service",
        "온라인 플레이에는 휴대폰의 게임 서비스가 필요합니다",
        "オンラインプレイにはスマートフォンのゲームサービスが必要です",
        "線上對戰需要手機的遊戲服務",
        "El juego en línea necesita el servicio de juegos del móvil",
        "Для сетевой игры нужен игровой сервис телефона",
        "O jogo online precisa do serviço de jogos do celular",
        "Online-Spiele brauchen den Spieldienst des Handys",
        "Le jeu en ligne nécessite le service de jeux du téléphone",
        "在线对战需要手机的游戏服务",
        "Il gioco online richiede il servizio di gioco del telefono",
        "การเล่นออนไลน์ต้องใช้บริการเกมของโทรศัพท์",
        "Bermain online memerlukan layanan game di ponsel",
        "Chơi trực tuyến cần dịch vụ trò chơi của điện thoại",
        "ऑनलाइन खेलने के लिए फ़ोन की गेम सेवा ज़रूरी है",
        "Çevrimiçi oyun için telefonun oyun hizmeti gerekir",
    },
    // LinkOpened
    {
        "The page opens in your browser",
        "브라우저에서 페이지를 엽니다",
        "ブラウザでページを開きます",
        "正在瀏覽器中開啟頁面",
        "La página se abre en tu navegador",
        "Страница откроется в браузере",
        "A página será aberta no navegador",
        "Die Seite wird im Browser geöffnet",
        "La page s’ouvre dans votre navigateur",
        "正在浏览器中打开页面",
        "La pagina si apre nel browser",
        "กำลังเปิดหน้าเว็บในเบราว์เซอร์",
        "Halaman dibuka di browser Anda",
        "Trang sẽ mở trong trình duyệt",
        "पेज आपके ब्राउज़र में खुल रहा है",
        "Sayfa tarayıcınızda açılıyor",
    },
    // LinkPrinted
    {
        "No browser found: the page's address is in the terminal",
        "브라우저가 없습니다. 페이지 주소는 터미널에 있습니다",
        "ブラウザが見つかりません。ページのアドレスはターミナルに表示されています",
        "找不到瀏覽器：頁面網址已顯示在終端機中",
        "No hay navegador: la dirección de la página está en la terminal",
        "Браузер не найден: адрес страницы выведен в терминал",
        "Nenhum navegador encontrado: o endereço da página está no terminal",
        "Kein Browser gefunden: Die Adresse der Seite steht im Terminal",
        "Aucun navigateur trouvé\u00A0: l’adresse de la page est dans le terminal",
        "未找到浏览器：页面地址已显示在终端中",
        "Nessun browser trovato: l’indirizzo della pagina è nel terminale",
        "ไม่พบเบราว์เซอร์ ที่อยู่ของหน้าเว็บแสดงอยู่ในเทอร์มินัล",
        "Browser tidak ditemukan: alamat halaman ada di terminal",
        "Không tìm thấy trình duyệt: địa chỉ trang nằm trong cửa sổ dòng lệnh",
        "कोई ब्राउज़र नहीं मिला: पेज का पता टर्मिनल में है",
        "Tarayıcı bulunamadı: sayfanın adresi terminalde",
    },
    // Share
    {
        "Sharing works on the phone only",
        "공유는 휴대폰에서만 할 수 있습니다",
        "シェアはスマートフォン版でのみ利用できます",
        "分享功能僅限手機版",
        "Compartir solo está disponible en el móvil",
        "Поделиться можно только на телефоне",
        "Compartilhar só está disponível no celular",
        "Teilen ist nur auf dem Handy möglich",
        "Le partage n’est possible que sur le téléphone",
        "分享功能仅限手机版",
        "La condivisione è disponibile solo sul telefono",
        "แชร์ได้เฉพาะบนโทรศัพท์เท่านั้น",
        "Berbagi hanya tersedia di ponsel",
        "Chỉ có thể chia sẻ trên điện thoại",
        "शेयर करना केवल फ़ोन पर उपलब्ध है",
        "Paylaşma yalnızca telefonda kullanılabilir",
    },
    // VideoChannel
    {
        "The video channel opens on the phone only",
        "동영상 채널은 휴대폰에서만 열 수 있습니다",
        "動画チャンネルはスマートフォン版でのみ開けます",
        "影片頻道僅能在手機版開啟",
        "El canal de vídeos solo se abre en el móvil",
        "Видеоканал открывается только на телефоне",
        "O canal de vídeos só abre no celular",
        "Der Videokanal öffnet sich nur auf dem Handy",
        "La chaîne vidéo ne s’ouvre que sur le téléphone",
        "视频频道仅能在手机版打开",
        "Il canale video si apre solo sul telefono",
        "ช่องวิดีโอเปิดได้เฉพาะบนโทรศัพท์",
        "Kanal video hanya bisa dibuka di ponsel",
        "Kênh video chỉ mở được trên điện thoại",
        "वीडियो चैनल केवल फ़ोन पर खुलता है",
        "Video kanalı yalnızca telefonda açılır",
    },
    // MoreGames
    {
        "More games are in the store on your phone",
        "더 많은 게임은 휴대폰의 스토어에서 만나 보세요",
        "ほかのゲームはスマートフォンのストアでどうぞ",
        "更多遊戲請至手機的商店查看",
        "Encontrarás más juegos en la tienda de tu móvil",
        "Другие игры ищите в магазине на телефоне",
        "Mais jogos na loja do seu celular",
        "Weitere Spiele findest du im Store auf deinem Handy",
        "D’autres jeux vous attendent dans la boutique de votre téléphone",
        "更多游戏请前往手机上的应用商店",
        "Altri giochi ti aspettano nello store del telefono",
        "ดูเกมอื่น ๆ ได้ที่สโตร์ในโทรศัพท์ของคุณ",
        "Game lainnya ada di toko aplikasi ponsel Anda",
        "Xem thêm trò chơi trong cửa hàng trên điện thoại",
        "और गेम आपके फ़ोन के स्टोर में मिलेंगे",
        "Diğer oyunlar telefonunuzdaki mağazada",
    },
    // Rate
    {
        "Rate the game in the store on your phone",
        "게임 평가는 휴대폰의 스토어에서 할 수 있습니다",
        "評価はスマートフォンのストアからお願いします",
        "請在手機的商店為遊戲評分",
        "Puedes valorar el juego en la tienda de tu móvil",
        "Оценить игру можно в магазине на телефоне",
        "Avalie o jogo na loja do seu celular",
        "Bewerten kannst du das Spiel im Store auf deinem Handy",
        "Notez le jeu dans la boutique de votre téléphone",
        "请在手机上的应用商店为游戏评分",
        "Puoi valutare il gioco nello store del telefono",
        "ให้คะแนนเกมได้ที่สโตร์ในโทรศัพท์ของคุณ",
        "Beri nilai game ini di toko aplikasi ponsel Anda",
        "Hãy đánh giá trò chơi trong cửa hàng trên điện thoại",
        "गेम को अपने फ़ोन के स्टोर में रेट करें",
        "Oyunu telefonunuzdaki mağazada puanlayabilirsiniz",
    },
    // Community
    {
        "The community page opens on the phone only",
        "커뮤니티 페이지는 휴대폰에서만 열 수 있습니다",
        "コミュニティページはスマートフォン版でのみ開けます",
        "社群頁面僅能在手機版開啟",
        "La página de la comunidad solo se abre en el móvil",
        "Страница сообщества открывается только на телефоне",
        "A página da comunidade só abre no celular",
        "Die Community-Seite öffnet sich nur auf dem Handy",
        "La page de la communauté ne s’ouvre que sur le téléphone",
        "社区页面仅能在手机版打开",
        "La pagina della community si apre solo sul telefono",
        "หน้าชุมชนเปิดได้เฉพาะบนโทรศัพท์",
        "Halaman komunitas hanya bisa dibuka di ponsel",
        "Trang cộng đồng chỉ mở được trên điện thoại",
        "कम्युनिटी पेज केवल फ़ोन पर खुलता है",
        "Topluluk sayfası yalnızca telefonda açılır",
    },
};
// clang-format on

}  // namespace

// Looks up one string by row and column, replacing an index that is out of range with 0, each
// independently of the other. Note 3 with language 20 therefore gives the English text of Share,
// while a note past the end with language 4 gives the Spanish text of SignIn. The result points to
// a string literal, which lives as long as the program, so the caller may keep the pointer and
// must not free it.
const char* text(DesktopNote note, int language) {
    // The conversion to unsigned lets one comparison cover both ends of the range, since a
    // negative enum value becomes a very large number.
    const auto row = static_cast<unsigned>(note);
    // COUNT is 8 with the present notes, so rows 0 to 7 pass and COUNT itself falls back to row 0.
    // The bound follows the enum, but the rows do not: a note inserted in the middle of the enum
    // needs its row at the same place, or the later notes show each other's texts.
    const Texts& texts = kNotes[row < static_cast<unsigned>(DesktopNote::COUNT) ? row : 0];
    // A language of -1 becomes 4294967295 as a 32-bit unsigned value, fails the test and reads
    // column 0; 15 is the last one accepted.
    return texts[static_cast<unsigned>(language) < static_cast<unsigned>(kLanguageCount) ? language : 0];
}

// Searches a short list from the top and returns the note of the first entry that matches. Several
// messages may share a note, as QuickMatch and SignIn do, but a message listed twice would only
// ever give its first one. LinkOpened and LinkPrinted are in no entry, so this function never
// returns them; code that wants them has to name them itself.
std::optional<DesktopNote> forMessage(HostMessage message) {
    struct Noted {
        HostMessage message;
        DesktopNote note;
    };
    // Being static constexpr, the list is built at compile time and not again on each call.
    // Entries are found by value, so their order is free as long as no message appears twice.
    static constexpr Noted kNotedMessages[] = {
        {HostMessage::SignIn, DesktopNote::SignIn},
        {HostMessage::QuickMatch, DesktopNote::SignIn},
        {HostMessage::AcceptInvitation, DesktopNote::SignIn},
        {HostMessage::Share, DesktopNote::Share},
        {HostMessage::VideoChannel, DesktopNote::VideoChannel},
        {HostMessage::StorePage, DesktopNote::MoreGames},  // more games, without a catalogue to show
        {HostMessage::RateInStore, DesktopNote::Rate},
        {HostMessage::SocialPage, DesktopNote::Community},
    };
    for (const Noted& n : kNotedMessages)
        if (n.message == message) return n.note;
    // The empty result has to stay distinct from a note, because the value 0 is itself a note,
    // SignIn. Callers must test for it before reading the value.
    return std::nullopt;
}

}  // namespace desktopnote
