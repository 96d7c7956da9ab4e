/*
 * Holds the words of the host's own screens in a constant table, with one row per HostText and one
 * column per language, and looks them up. text() returns a pointer into this table, so callers
 * neither free it nor need to copy it to keep it. Rows are matched to HostText by position alone:
 * a new text needs its enumerator and its row at the same place. fill() puts a number or a name
 * into the "{}" that some rows carry.
 */
#include "HostScreenTexts.h"

#include "state/NationWordTable.h"

namespace hosttext {

namespace {

// The column order is a convention that the compiler cannot check; this only makes sure that the
// number of languages agrees with the game's table. A row with more than kLanguageCount texts does
// not compile, but a shorter one does and leaves null pointers at its end, and so does a missing
// last row.
static_assert(kLanguageCount == nationword::kLanguageCount, "the game's languages, in its order");

using Texts = const char* const[kLanguageCount];

// One text a line, in the game's language order:
// en, ko, ja, zh-Hant, es, ru, pt, de, fr, zh-Hans, it, th, id, vi, hi, tr.
// clang-format off
constexpr Texts kTexts[int(HostText::COUNT)] = {
    // Searching
    {"searching for an opponent", "상대를 찾는 중", "対戦相手を探しています", "正在尋找對手", "buscando un rival",
     "поиск соперника", "procurando um adversário", "Gegner wird gesucht", "recherche d’un adversaire",
     "正在寻找对手", "ricerca di un avversario", "กำลังหาคู่แข่ง", "mencari lawan", "đang tìm đối thủ",
     "प्रतिद्वंद्वी की खोज जारी है", "rakip aranıyor"},
    // Seconds
    {"{} s", "{}초", "{}秒", "{} 秒", "{} s", "{} с", "{} s", "{} s", "{} s", "{} 秒", "{} s", "{} วินาที",
     "{} detik", "{} giây", "{} सेकंड", "{} sn"},
    // Cancel
    {"Cancel", "취소", "キャンセル", "取消", "Cancelar", "Отмена", "Cancelar", "Abbrechen", "Annuler", "取消",
     "Annulla", "ยกเลิก", "Batal", "Hủy", "रद्द करें", "İptal"},
    // InviteTitle
    {"Invite a friend", "친구 초대", "友だちを招待", "邀請好友", "Invitar a un amigo", "Пригласить друга",
     "Convidar um amigo", "Freund einladen", "Inviter un ami", "邀请好友", "Invita un amico", "ชวนเพื่อน",
     "Undang teman", "Mời bạn bè", "दोस्त को बुलाएँ", "Arkadaşını davet et"},
    // NamePlaceholder
    {"Friend's name", "친구 이름", "友だちの名前", "好友名稱", "Nombre del amigo", "Имя друга", "Nome do amigo",
     "Name des Freundes", "Nom de l’ami", "好友名称", "Nome dell’amico", "ชื่อเพื่อน", "Nama teman",
     "Tên bạn bè", "दोस्त का नाम", "Arkadaşının adı"},
    // InviteButton
    {"Invite", "초대", "招待", "邀請", "Invitar", "Пригласить", "Convidar", "Einladen", "Inviter", "邀请",
     "Invita", "ชวน", "Undang", "Mời", "बुलाएँ", "Davet et"},
    // InvitationSent
    {"Invitation sent to {}", "{}님에게 초대를 보냈습니다", "{}さんに招待を送りました", "已向 {} 送出邀請",
     "Invitación enviada a {}", "Приглашение отправлено: {}", "Convite enviado para {}",
     "Einladung an {} gesendet", "Invitation envoyée à {}", "已向 {} 发送邀请", "Invito inviato a {}",
     "ส่งคำชวนถึง {} แล้ว", "Undangan terkirim ke {}", "Đã gửi lời mời tới {}", "{} को न्योता भेजा गया",
     "Davet gönderildi: {}"},
    // Achievements
    {"Achievements", "업적", "実績", "成就", "Logros", "Достижения", "Conquistas", "Erfolge", "Succès", "成就",
     "Obiettivi", "ความสำเร็จ", "Pencapaian", "Thành tích", "उपलब्धियाँ", "Başarımlar"},
    // NotYet
    {"Not yet", "아직", "未達成", "尚未達成", "Aún no", "Ещё нет", "Ainda não", "Noch nicht", "Pas encore",
     "尚未达成", "Non ancora", "ยังไม่ได้", "Belum", "Chưa đạt", "अभी नहीं", "Henüz değil"},
    // Rankings
    {"Rankings", "순위표", "ランキング", "排行榜", "Clasificaciones", "Рейтинги", "Rankings", "Ranglisten",
     "Classements", "排行榜", "Classifiche", "การจัดอันดับ", "Peringkat", "Bảng xếp hạng", "रैंकिंग",
     "Sıralamalar"},
    // OwnBests
    {"Your bests", "내 최고 기록", "自己ベスト", "個人最佳紀錄", "Tus mejores marcas", "Ваши рекорды",
     "Seus recordes", "Deine Bestwerte", "Vos records", "个人最佳纪录", "I tuoi record",
     "สถิติดีที่สุดของคุณ", "Rekor terbaik Anda", "Kỷ lục của bạn", "आपके सर्वश्रेष्ठ", "En iyileriniz"},
    // BoardWins
    {"Wins against the computer", "컴퓨터 상대 승리", "コンピューター戦の勝利数", "對電腦勝場",
     "Victorias contra el ordenador", "Победы над компьютером", "Vitórias contra o computador",
     "Siege gegen den Computer", "Victoires contre l’ordinateur", "对电脑胜场", "Vittorie contro il computer",
     "ชนะคอมพิวเตอร์", "Menang melawan komputer", "Thắng máy", "कंप्यूटर से जीत",
     "Bilgisayara karşı galibiyet"},
    // BoardSurvival
    {"Survival top score", "서바이벌 최고 점수", "サバイバル最高得点", "生存模式最高分",
     "Mejor puntuación de supervivencia", "Рекорд выживания", "Recorde de sobrevivência",
     "Survival-Höchstpunktzahl", "Meilleur score en survie", "生存模式最高分", "Record sopravvivenza",
     "คะแนนสูงสุดโหมดเอาตัวรอด", "Skor tertinggi bertahan hidup", "Điểm cao nhất sinh tồn",
     "सर्वाइवल का सर्वोच्च स्कोर", "Hayatta kalma rekoru"},
    // BoardOnline
    {"Online points", "온라인 점수", "オンラインポイント", "線上積分", "Puntos en línea", "Сетевые очки",
     "Pontos online", "Online-Punkte", "Points en ligne", "在线积分", "Punti online", "คะแนนออนไลน์",
     "Poin online", "Điểm trực tuyến", "ऑनलाइन अंक", "Çevrimiçi puan"},
    // GlobalRanking
    {"Global ranking", "전체 순위표", "世界ランキング", "全球排行", "Clasificación mundial", "Общий рейтинг",
     "Ranking global", "Weltrangliste", "Classement mondial", "全球排行", "Classifica globale", "อันดับโลก",
     "Peringkat global", "Xếp hạng toàn cầu", "वैश्विक रैंकिंग", "Genel sıralama"},
    // GlobalUnavailable
    {"The global ranking is not available yet", "전체 랭킹은 아직 볼 수 없습니다", "世界ランキングはまだ利用できません",
     "全球排行尚未開放", "La clasificación mundial aún no está disponible", "Общий рейтинг пока недоступен",
     "O ranking global ainda não está disponível", "Die Weltrangliste ist noch nicht verfügbar",
     "Le classement mondial n’est pas encore disponible", "全球排行尚未开放",
     "La classifica globale non è ancora disponibile", "อันดับโลกยังไม่เปิดให้ดู", "Peringkat global belum tersedia",
     "Xếp hạng toàn cầu chưa có", "वैश्विक रैंकिंग अभी उपलब्ध नहीं है", "Genel sıralama henüz kullanılamıyor"},
    // FirstWin
    {"First win", "첫 승리", "初勝利", "首次勝利", "Primera victoria", "Первая победа", "Primeira vitória",
     "Erster Sieg", "Première victoire", "首次胜利", "Prima vittoria", "ชนะครั้งแรก", "Kemenangan pertama",
     "Chiến thắng đầu tiên", "पहली जीत", "İlk galibiyet"},
    // Wins
    {"{} wins", "{}승", "{}勝", "{} 勝", "{} victorias", "Побед: {}", "{} vitórias", "{} Siege",
     "{} victoires", "{} 胜", "{} vittorie", "ชนะ {} ครั้ง", "{} kemenangan", "{} chiến thắng", "{} जीत",
     "{} galibiyet"},
    // SurvivalScore
    {"{} points in survival", "서바이벌 {}점", "サバイバルで{}点", "生存模式 {} 分",
     "{} puntos en supervivencia", "{} очков в выживании", "{} pontos na sobrevivência",
     "{} Punkte im Survival", "{} points en survie", "生存模式 {} 分", "{} punti in sopravvivenza",
     "{} คะแนนในโหมดเอาตัวรอด", "{} poin bertahan hidup", "{} điểm sinh tồn", "सर्वाइवल में {} अंक",
     "Hayatta kalmada {} puan"},
    // LocalMatch
    {"A match for 2 to 4 players", "2~4인 대전", "2～4人対戦", "2 至 4 人對戰", "Partida de 2 a 4 jugadores",
     "Игра на 2–4 игроков", "Partida de 2 a 4 jogadores", "Spiel für 2 bis 4 Spieler",
     "Partie de 2 à 4 joueurs", "2 至 4 人对战", "Partita da 2 a 4 giocatori", "เล่น 2–4 คน",
     "Main 2 sampai 4 pemain", "Trận 2 đến 4 người", "2 से 4 खिलाड़ियों का मैच", "2–4 oyunculu maç"},
    // OnlinePoints
    {"{} online points", "온라인 {}점", "オンライン{}ポイント", "線上 {} 分", "{} puntos en línea",
     "{} сетевых очков", "{} pontos online", "{} Online-Punkte", "{} points en ligne", "在线 {} 分",
     "{} punti online", "{} คะแนนออนไลน์", "{} poin online", "{} điểm trực tuyến", "{} ऑनलाइन अंक",
     "{} çevrimiçi puan"},
    // ContinueMatch
    {"continue the match?", "경기를 계속할까요?", "試合を続けますか?", "繼續比賽嗎?", "¿Continuar la partida?",
     "Продолжить матч?", "Continuar a partida?", "Partie fortsetzen?", "Continuer la partie ?", "继续比赛吗?",
     "Continuare la partita?", "เล่นต่อไหม?", "Lanjutkan pertandingan?", "Tiếp tục trận đấu?",
     "मैच जारी रखें?", "Maça devam edilsin mi?"},
};
// clang-format on

}  // namespace

// Both arguments are made to fit the table rather than rejected, so the result can go straight to
// a label or a std::string. For example, text(HostText::Cancel, 7) reads row 2, column 7 and gives
// "Abbrechen"; with language 16 or -1 it reads column 0 and gives "Cancel".
const char* text(HostText which, int language) {
    // The cast folds a negative number into the upper range, so the single test below also catches
    // it.
    const auto row = static_cast<unsigned>(which);
    // HostText::COUNT is itself outside the table, so it falls back to row 0, the Searching text.
    const Texts& texts = kTexts[row < static_cast<unsigned>(HostText::COUNT) ? row : 0];
    // The language is compared as unsigned but used as the plain int, which is known to be 0..15
    // by then.
    return texts[static_cast<unsigned>(language) < static_cast<unsigned>(kLanguageCount) ? language : 0];
}

// Only the first "{}" is replaced, and value is put in as it stands: a name that itself contains
// "{}" is not filled again. For example, "{} wins" with "10" becomes "10 wins", and the Russian
// "Побед: {}" becomes "Побед: 10", so each language sets its own word order.
std::string fill(const std::string& format, const std::string& value) {
    std::string out = format;
    const size_t at = out.find("{}");
    // The 2 is the length of "{}"; the value may be empty or longer, since replace() resizes the
    // string.
    if (at != std::string::npos) out.replace(at, 2, value);
    return out;
}

}  // namespace hosttext
