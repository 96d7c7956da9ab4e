#include "state/NationWordTable.h"

namespace nationword {

namespace {

using Texts = const char* const[kLanguageCount];

// Each array is in the language order of NationWordTable.h:
// en, ko, ja, zh-Hant, es, ru, pt, de, fr, zh-Hans, it, th, id, vi, hi, tr.
// One text a line, in that order.
// clang-format off

constexpr Texts nationWord_exit = {
    "Would you like to\nquit the game?",
    "게임을 종료 하시겠습니까?",
    "ゲームを\n終了しますか？",
    "確定要\n離開遊戲嗎？",
    "¿Quieres\nsalir del juego?",
    "Вы хотите\nвыйти из игры?",
    "Deseja\nsair do jogo?",
    "Möchtest du\ndas Spiel beenden?",
    "Voulez-vous\nquitter le jeu ?",
    "确定要\n退出游戏吗？",
    "Vuoi\nuscire dal gioco?",
    "คุณต้องการ\nออกจากเกมหรือไม่?",
    "Apakah Anda ingin\nkeluar dari permainan?",
    "Bạn có muốn\nthoát trò chơi không?",
    "क्या आप गेम से\nबाहर निकलना चाहते हैं?",
    "Oyundan çıkmak\nistiyor musunuz?",
};

constexpr Texts nationWord_enemyExit = {
    "Opponent connection lost.\nProceeding to main menu.",
    "상대편 접속이 끊겼습니다.\n메인메뉴로 이동합니다.",
    "対戦相手との接続が切れました。\nメインメニューに戻ります。",
    "與對手的連線已中斷。\n即將返回主選單。",
    "Se ha perdido la conexión\ncon el rival.\nVolverás al menú principal.",
    "Соединение с соперником\nпотеряно.\nВозврат в главное меню.",
    "A conexão com o adversário\nfoi perdida.\nVoltando ao menu principal.",
    "Die Verbindung zum Gegner\nist abgebrochen.\nZurück zum Hauptmenü.",
    "La connexion avec l’adversaire\na été perdue.\nRetour au menu principal.",
    "与对手的连接已断开。\n即将返回主菜单。",
    "La connessione con l’avversario\nè stata interrotta.\nRitorno al menu principale.",
    "ขาดการเชื่อมต่อกับคู่ต่อสู้\nกำลังกลับไปที่เมนูหลัก",
    "Koneksi dengan lawan\nterputus.\nKembali ke menu utama.",
    "Mất kết nối với đối thủ.\nĐang quay về menu chính.",
    "प्रतिद्वंद्वी से कनेक्शन टूट गया।\nमुख्य मेनू पर जा रहे हैं।",
    "Rakiple bağlantı koptu.\nAna menüye dönülüyor.",
};

constexpr Texts nationWord_networkError = {
    "You must be connected\nto a network.\nPlease check your wifi\nnetwork connection status.",
    "네트워크 연결이 필요합니다.\n 무선 및 네트워크 연결\n설정을 확인 하세요.",
    "ネットワークへの\n接続が必要です。\nWi-Fiやネットワークの\n接続状況をご確認ください。",
    "您必須連線\n至網路。\n請檢查您的Wi-Fi\n網路連線狀態。",
    "Debes estar conectado\na una red.\nComprueba el estado de\ntu conexión wifi.",
    "Требуется подключение\nк сети.\nПроверьте состояние\nподключения к Wi-Fi.",
    "É preciso estar conectado\na uma rede.\nVerifique o status da\nsua conexão wi-fi.",
    "Du musst mit einem\nNetzwerk verbunden sein.\nBitte überprüfe deine\nWLAN-Verbindung.",
    "Vous devez être connecté\nà un réseau.\nVeuillez vérifier l’état\nde votre connexion wifi.",
    "您必须连接\n到网络。\n请检查您的Wi-Fi\n网络连接状态。",
    "Devi essere connesso\na una rete.\nControlla lo stato\ndella connessione wifi.",
    "คุณต้องเชื่อมต่อเครือข่าย\nโปรดตรวจสอบการเชื่อมต่อ\nWi-Fi ของคุณ",
    "Anda harus terhubung\nke jaringan.\nSilakan periksa status\nkoneksi wifi Anda.",
    "Bạn cần kết nối\nvới mạng.\nVui lòng kiểm tra trạng thái\nkết nối wifi của bạn.",
    "आपका किसी नेटवर्क से\nजुड़ा होना ज़रूरी है।\nकृपया अपने वाई-फ़ाई\nकनेक्शन की स्थिति जाँचें।",
    "Bir ağa bağlı\nolmanız gerekiyor.\nLütfen Wi-Fi bağlantınızın\ndurumunu kontrol edin.",
};

constexpr Texts nationWord_enemyWaiting = {
    "Processing, please wait …",
    "연결중 입니다. 잠시만 기다려 주세요.",
    "処理中です。しばらくお待ちください…",
    "處理中，請稍候……",
    "Procesando, espera un momento…",
    "Подождите, идёт обработка…",
    "Processando, aguarde…",
    "Wird verarbeitet, bitte warten …",
    "Veuillez patienter…",
    "正在处理，请稍候……",
    "Elaborazione in corso, attendi…",
    "กำลังดำเนินการ โปรดรอสักครู่…",
    "Sedang diproses, mohon tunggu…",
    "Đang xử lý, vui lòng chờ…",
    "प्रक्रिया जारी है, कृपया प्रतीक्षा करें…",
    "İşleniyor, lütfen bekleyin…",
};

constexpr Texts nationWord_giveupNowGame = {
    "Do you want to\nforfeit the game?",
    "게임을 포기하시겠습니까?",
    "このゲームを\n棄権しますか？",
    "確定要\n放棄這場遊戲嗎？",
    "¿Quieres\nabandonar la partida?",
    "Вы хотите\nсдать партию?",
    "Deseja\ndesistir da partida?",
    "Möchtest du\ndas Spiel aufgeben?",
    "Voulez-vous\nabandonner la partie ?",
    "确定要\n放弃这局游戏吗？",
    "Vuoi\nabbandonare la partita?",
    "คุณต้องการ\nยอมแพ้เกมนี้หรือไม่?",
    "Apakah Anda ingin\nmenyerah dalam permainan ini?",
    "Bạn có muốn\nbỏ cuộc ván này không?",
    "क्या आप हार मानकर\nगेम छोड़ना चाहते हैं?",
    "Oyundan çekilmek\nistiyor musunuz?",
};

constexpr Texts nationWord_multiInvited = {
    "Your friend invited you to multiplay.\nDo you agree?",
    "친구가 멀티플레이에 초대하였습니다.\n수락하시겠습니까?",
    "友達から\nマルチプレイに招待されました。\n参加しますか？",
    "您的朋友邀請您進行多人遊戲。\n是否接受？",
    "Un amigo te ha invitado a\nuna partida multijugador.\n¿Aceptas la invitación?",
    "Друг приглашает вас\nв сетевую игру.\nПринять приглашение?",
    "Um amigo convidou você para\numa partida multijogador.\nAceitar o convite?",
    "Ein Freund hat dich zu einer\nMehrspieler-Partie eingeladen.\nEinladung annehmen?",
    "Un ami vous invite à\nune partie multijoueur.\nAccepter l’invitation ?",
    "您的好友邀请您进行多人游戏。\n是否接受？",
    "Un amico ti ha invitato a\nuna partita multigiocatore.\nAccetti l’invito?",
    "เพื่อนเชิญคุณเข้าร่วม\nเกมแบบผู้เล่นหลายคน\nตอบรับคำเชิญหรือไม่?",
    "Teman Anda mengundang Anda\nke permainan multipemain.\nTerima undangannya?",
    "Một người bạn mời bạn tham gia\ntrận đấu nhiều người chơi.\nChấp nhận lời mời?",
    "आपके दोस्त ने आपको मल्टीप्लेयर\nगेम के लिए आमंत्रित किया है।\nक्या आप स्वीकार करते हैं?",
    "Arkadaşınız sizi çok oyunculu\nbir oyuna davet etti.\nDaveti kabul ediyor musunuz?",
};

constexpr Texts nationWord_timeOver = {
    "Game Over( after 10 seconds)",
    "10초 후 게임 오버가 됩니다.",
    "10秒後にゲームオーバーになります。",
    "10秒後遊戲結束。",
    "La partida termina en 10 segundos.",
    "Игра закончится через 10 секунд.",
    "Fim de jogo em 10 segundos.",
    "Spielende in 10 Sekunden.",
    "Fin de la partie dans 10 secondes.",
    "10秒后游戏结束。",
    "Fine della partita tra 10 secondi.",
    "เกมจะจบในอีก 10 วินาที",
    "Permainan berakhir dalam 10 detik.",
    "Trò chơi sẽ kết thúc sau 10 giây.",
    "10 सेकंड बाद गेम ख़त्म हो जाएगा।",
    "Oyun 10 saniye sonra bitecek.",
};

constexpr Texts nationWord_review = {
    "Did you enjoy the game?",
    "재미있으셨나요 ?",
    "ゲームは楽しめましたか？",
    "您喜歡這款遊戲嗎？",
    "¿Te ha gustado el juego?",
    "Вам понравилась игра?",
    "Você gostou do jogo?",
    "Hat dir das Spiel gefallen?",
    "Avez-vous aimé le jeu ?",
    "您喜欢这款游戏吗？",
    "Ti è piaciuto il gioco?",
    "คุณสนุกกับเกมนี้ไหม?",
    "Apakah Anda menikmati permainan ini?",
    "Bạn có thích trò chơi này không?",
    "क्या आपको गेम पसंद आया?",
    "Oyunu beğendiniz mi?",
};

constexpr Texts nationWord_Appriaisal = {
    "Rate",
    "평가",
    "評価する",
    "評分",
    "Valorar",
    "Оценить",
    "Avaliar",
    "Bewerten",
    "Noter",
    "评分",
    "Valuta",
    "ให้คะแนน",
    "Beri nilai",
    "Đánh giá",
    "रेटिंग दें",
    "Puan ver",
};

constexpr Texts nationWord_Apologize = {
    "We’re sorry to disappoint you.\nWe will try harder to bring you more fun and exciting games!",
    "실망하게 해 드려 죄송합니다.\n더욱 더 재미있는 게임이 되도록 노력하겠습니다.",
    "ご期待に添えず申し訳ありません。\nもっと楽しくワクワクするゲームをお届けできるよう努力いたします。",
    "很抱歉讓您失望了。\n我們會更加努力，為您帶來更多有趣又刺激的遊戲！",
    "Sentimos haberte decepcionado.\n¡Nos esforzaremos para ofrecerte juegos más divertidos y emocionantes!",
    "Нам жаль, что мы вас разочаровали.\nМы постараемся делать для вас ещё более весёлые и захватывающие "
    "игры!",
    "Sentimos muito por decepcionar você.\nVamos nos esforçar para trazer jogos ainda mais divertidos e "
    "emocionantes!",
    "Es tut uns leid, dass wir dich enttäuscht haben.\nWir geben uns noch mehr Mühe, dir spannende und "
    "unterhaltsame Spiele zu bieten!",
    "Nous sommes désolés de vous avoir déçu.\nNous ferons de notre mieux pour vous proposer des jeux encore "
    "plus amusants et passionnants !",
    "很抱歉让您失望了。\n我们会更加努力，为您带来更多有趣又刺激的游戏！",
    "Ci dispiace averti deluso.\nCi impegneremo per offrirti giochi ancora più divertenti ed emozionanti!",
    "ขออภัยที่ทำให้คุณผิดหวัง\nเราจะพยายามมากขึ้นเพื่อสร้างเกมที่สนุกและน่าตื่นเต้นยิ่งขึ้นให้คุณ!",
    "Maaf telah mengecewakan Anda.\nKami akan berusaha lebih keras untuk menghadirkan permainan yang lebih "
    "seru dan menarik!",
    "Rất tiếc vì đã làm bạn thất vọng.\nChúng tôi sẽ cố gắng hơn nữa để mang đến những trò chơi vui và hấp "
    "dẫn hơn!",
    "हमें खेद है कि आप निराश हुए।\nहम आपके लिए और भी मज़ेदार और रोमांचक गेम लाने की पूरी कोशिश करेंगे!",
    "Sizi hayal kırıklığına uğrattığımız için üzgünüz.\nSize daha eğlenceli ve heyecanlı oyunlar sunmak için "
    "daha çok çalışacağız!",
};


constexpr Texts kTipGhosts = {
    "Ghosts appear around you and throw their own dice. Keep away!",
    "유령이 주위에 나타나 주사위를 던집니다. 가까이 가지 마세요!",
    "まわりにおばけが現れて、自分のサイコロを振ります。近づかないように！",
    "幽靈會出現在你周圍，擲出自己的骰子。離它們遠一點！",
    "Aparecen fantasmas a tu alrededor que lanzan sus propios dados. ¡Aléjate de ellos!",
    "Вокруг вас появляются призраки и бросают свои кубики. Держитесь от них подальше!",
    "Fantasmas aparecem ao seu redor e jogam os próprios dados. Fique longe deles!",
    "Um dich herum tauchen Geister auf und würfeln selbst. Halte Abstand!",
    "Des fantômes apparaissent autour de vous et lancent leurs propres dés. Restez à l’écart !",
    "幽灵会出现在你周围，掷出自己的骰子。离它们远一点！",
    "Intorno a te compaiono dei fantasmi che lanciano i loro dadi. Stai alla larga!",
    "ผีจะปรากฏรอบตัวคุณและทอยลูกเต๋าของตัวเอง อยู่ให้ห่างไว้!",
    "Hantu muncul di sekitar Anda dan melempar dadu mereka sendiri. Jauhi mereka!",
    "Những con ma xuất hiện quanh bạn và tung xúc xắc của riêng chúng. Hãy tránh xa!",
    "आपके आसपास भूत आते हैं और अपना पासा फेंकते हैं। उनसे दूर रहें!",
    "Çevrenizde hayaletler belirir ve kendi zarlarını atar. Onlardan uzak durun!",
};

constexpr Texts kTipBox = {
    "Land on a ? box to spin the slot machine for an item.",
    "? 상자에 멈추면 슬롯머신이 돌아가 아이템을 얻습니다.",
    "？ボックスに止まるとスロットが回り、アイテムがもらえます。",
    "停在？箱子上，拉霸機就會轉動，送你一個道具。",
    "Cae en una casilla ? para girar la tragaperras y ganar un objeto.",
    "Встаньте на клетку с ?, чтобы запустить слот-машину и получить предмет.",
    "Pare em uma caixa ? para girar o caça-níqueis e ganhar um item.",
    "Landest du auf einem ?-Feld, dreht sich der Spielautomat und du bekommst einen Gegenstand.",
    "Arrêtez-vous sur une case ? pour lancer la machine à sous et gagner un objet.",
    "停在？箱子上，老虎机就会转动，送你一个道具。",
    "Fermati su una casella ? per far girare la slot machine e ottenere un oggetto.",
    "หยุดบนกล่อง ? เพื่อหมุนสล็อตแมชชีนรับไอเทม",
    "Berhenti di kotak ? untuk memutar mesin slot dan mendapat item.",
    "Dừng ở ô ? để quay máy đánh bạc và nhận một vật phẩm.",
    "किसी ? बॉक्स पर रुकें, स्लॉट मशीन घूमेगी और आपको एक आइटम मिलेगा।",
    "Slot makinesini çevirip eşya kazanmak için bir ? kutusunda durun.",
};

constexpr Texts kTipRoulette = {
    "When the gauge is empty, the roulette lets you pick a throw.",
    "게이지가 비면 룰렛으로 원하는 주사위 눈을 고를 수 있습니다.",
    "ゲージが空になると、ルーレットで出目を選べます。",
    "能量條用完時，可以用輪盤選擇點數。",
    "Cuando la barra se vacía, la ruleta te deja elegir la tirada.",
    "Когда шкала опустеет, рулетка позволит выбрать число на кубике.",
    "Quando a barra esvaziar, a roleta deixa você escolher o lance.",
    "Ist die Anzeige leer, kannst du am Roulette deinen Wurf wählen.",
    "Quand la jauge est vide, la roulette vous laisse choisir votre lancer.",
    "能量条用完时，可以用轮盘选择点数。",
    "Quando la barra è vuota, la roulette ti fa scegliere il lancio.",
    "เมื่อเกจหมด เลือกแต้มทอยได้จากรูเล็ต",
    "Saat pengukur kosong, roulette memungkinkan Anda memilih lemparan.",
    "Khi thanh năng lượng cạn, vòng quay cho bạn chọn số bước.",
    "गेज खाली होने पर रूलेट से आप अपनी चाल चुन सकते हैं।",
    "Gösterge boşaldığında rulet, atışınızı seçmenizi sağlar.",
};

constexpr Texts kTipScore = {
    "Every landing scores its cell. Reach cell 100 for a top score!",
    "멈춘 칸의 번호만큼 점수를 얻습니다. 100번 칸에 도착해 최고 점수에 도전하세요!",
    "止まったマスの数字が得点になります。100マスを目指して最高得点を！",
    "每次停下都能獲得該格的分數。抵達第100格，挑戰最高分！",
    "Cada casilla en la que caes suma puntos. ¡Llega a la 100 para lograr la mejor puntuación!",
    "Каждая клетка, где вы остановились, приносит очки. Доберитесь до клетки 100 ради рекорда!",
    "Cada casa em que você para vale pontos. Chegue à casa 100 para fazer um recorde!",
    "Jedes Feld, auf dem du landest, bringt Punkte. Erreiche Feld 100 für einen Rekord!",
    "Chaque case où vous vous arrêtez rapporte des points. Atteignez la case 100 pour un record !",
    "每次停下都能获得该格的分数。抵达第100格，挑战最高分！",
    "Ogni casella su cui ti fermi dà punti. Raggiungi la casella 100 per un record!",
    "ทุกช่องที่หยุดจะได้คะแนนตามช่อง ไปให้ถึงช่อง 100 เพื่อทำคะแนนสูงสุด!",
    "Setiap petak tempat Anda berhenti memberi poin. Capai petak 100 untuk skor tertinggi!",
    "Mỗi ô bạn dừng lại đều cho điểm. Hãy đến ô 100 để đạt điểm cao nhất!",
    "जिस खाने पर आप रुकते हैं, उसके अंक मिलते हैं। सबसे ऊँचे स्कोर के लिए खाना 100 तक पहुँचें!",
    "Durduğunuz her kare puan kazandırır. En yüksek skor için 100. kareye ulaşın!",
};

// clang-format on

constexpr const Texts* kTipLines[kTipLineCount] = {&kTipGhosts, &kTipBox, &kTipRoulette, &kTipScore};

// The array of each word identifier 0..12; 1 has none and reads as " ". 2, 6 and 7 share one.
constexpr const Texts* kWords[kWordCount] = {
    &nationWord_exit,         nullptr,
    &nationWord_enemyExit,    &nationWord_networkError,
    &nationWord_enemyWaiting, &nationWord_giveupNowGame,
    &nationWord_enemyExit,    &nationWord_enemyExit,
    &nationWord_multiInvited, &nationWord_timeOver,
    &nationWord_review,       &nationWord_Appriaisal,
    &nationWord_Apologize,
};

constexpr const char* kBlank = " ";

}  // namespace

const char* lookup(int word, int language) {
    // Unsigned compare: a negative identifier is out of range too.
    if (static_cast<unsigned>(word) >= static_cast<unsigned>(kWordCount)) return kBlank;
    const Texts* texts = kWords[word];
    if (!texts) return kBlank;
    // The host reports 0..15; any other index is read as English so the lookup never leaves the
    // table.
    if (static_cast<unsigned>(language) >= static_cast<unsigned>(kLanguageCount)) language = 0;
    return (*texts)[language];
}

const char* tipLine(int line, int language) {
    if (static_cast<unsigned>(line) >= static_cast<unsigned>(kTipLineCount)) return kBlank;
    if (static_cast<unsigned>(language) >= static_cast<unsigned>(kLanguageCount)) language = 0;
    return (*kTipLines[line])[language];
}

}  // namespace nationword
