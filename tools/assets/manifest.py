"""Every file of the asset set: asset path -> how it is made.

Pictures are (path, painter, width, height, parameters); the painters live in painters.py and
flags.py and each returns a picture of exactly that size. Sizes are in design units of the
480 x 800 screen (1 pixel = 1 unit), chosen from where each picture is placed.
"""
from flags import FLAGS

W, H = 480, 800

# Colours of the four players' pieces, also used for their HUD panels.
PLAYER_COLORS = ["#e8413c", "#3b7fe0", "#3fb44a", "#f5b21f"]
ME_COLOR, COM_COLOR = "#ff7a2f", "#7c4dd8"

# Title word and side-bar buttons in the three scripts the menu chooses between: 0 English,
# 1 Korean, 2 Japanese.
TITLE_WORDS = ["Snakes & Ladders", "뱀과 사다리", "ヘビとはしご"]
SIDE_ACHIEVE = ["Achievements", "업적", "実績"]
SIDE_LEADER = ["Leaderboards", "순위표", "ランキング"]

ITEM_KINDS = ["shield", "stepback", "cross", "triple", "sleep", "ghost"]
# Numbers of the roulette: the picture for number n shows n.
ROULETTE_NUMBERS = 6

PICTURES = []


def pic(path, painter, w, h, **params):
    PICTURES.append((path, painter, w, h, params))


# ---- the board screen
pic("game/game_img_bg.png", "board", W, H)
pic("game/game_img_goal.png", "goal", 76, 56)
pic("game/game_btn_pause.png", "round_icon", 52, 52, icon="pause", color="#5b8def")
pic("game/game_img_infobg.png", "infobar", W, 96)
pic("game/game_img_loading.png", "spinner", 40, 40)
pic("game/game_img_startbg.png", "band", W, 130)
pic("game/game_img_start.png", "word", 320, 96, text="START!", color="#ffd23c", size=64)
pic("game/game_img_shadow.png", "shadow", 22, 9)
pic("game/game_img_turncursor.png", "glow", 90, 84, color="#fff36a")
pic("game/game_img_smallturncursor.png", "glow", 60, 72, color="#fff36a")
pic("game/game_img_vscominfobg.png", "hud_panel", 140, 64)
pic("game/game_img_scorepannelbg.png", "score_panel", 186, 100)
pic("game/game_btn_cursor.png", "arrow_down", 40, 36)
pic("game/game_btn_auto0.png", "auto_badge", 42, 17, on=False)
pic("game/game_btn_auto1.png", "auto_badge", 42, 17, on=True)
pic("game/game_text_pannelme.png", "word", 96, 32, text="ME", color="#ffffff", size=24)
pic("game/game_text_pannelcom.png", "word", 96, 32, text="COM", color="#ffffff", size=24)
pic("game/game_text_myturn.png", "word", 280, 56, text="MY TURN", color="#ffe14d", size=40)
pic("game/game_text_enemyturn.png", "word", 300, 56, text="GHOST TURN", color="#c8a2ff", size=38)
pic("game/game_text_score.png", "word", 120, 34, text="SCORE", color="#ffffff", size=24)
pic("game/game_text_total.png", "word", 120, 34, text="TOTAL", color="#ffe14d", size=24)
pic("game/game_text_blueplus.png", "plus", 16, 21, color="#4aa8ff", stroke="#0d2a55")
pic("game/label/game_ttf_num.png", "digits", 230, 32, color="#ffffff", stroke="#3a2a1a")
pic("game/label/game_ttf_bluenum.png", "digits", 180, 21, color="#4aa8ff", stroke="#0d2a55")
pic("game/label/game_ttf_colon.png", "separator", 10, 32, color="#ffffff", stroke="#3a2a1a")
pic("game/result/game_ttf_colon.png", "separator", 10, 32, color="#ffffff", stroke="#3a2a1a")

# Pieces: large ones for the HUD and the result screen, small ones for the board of a local match,
# the human's and the computer's piece drawn at half scale on the board.
for i, c in enumerate(PLAYER_COLORS):
    pic(f"game/game_unit_pon{i + 1}.png", "piece", 56, 68, color=c, label=str(i + 1))
    pic(f"game/game_unit_smallpon{i + 1}.png", "piece", 30, 38, color=c, label=str(i + 1))
pic("game/game_unit_nonplayer.png", "piece", 56, 68, color="#9a9a9a", label="", empty=True)
pic("game/game_unit_me.png", "piece", 60, 76, color=ME_COLOR, label="ME")
pic("game/game_unit_com.png", "piece", 60, 76, color=COM_COLOR, label="CPU")
for i in range(6):
    pic(f"game/game_ani_enemy{i}.png", "ghost", 48, 56, frame=i % 3, alert=i >= 3)

# Dice: the button, eight rolling frames and six faces, all faces the same size.
pic("game/dice/game_button_dicebg.png", "dice_button", 110, 86)
for i in range(8):
    pic(f"game/dice/game_ani_throw{i}.png", "dice_roll", 64, 64, frame=i)
for n in range(1, 7):
    pic(f"game/dice/game_ani_dicenum{n}.png", "dice_face", 64, 64, value=n)
pic("game/dice/game_img_enemydicebg.png", "bubble", 84, 44)

# Pause popup buttons.
for name, label, color in [("continue", "CONTINUE", "#3fb44a"), ("menu", "MENU", "#3b7fe0"),
                           ("retry", "RETRY", "#f59a1f"), ("soundon", "SOUND ON", "#8c5bd8"),
                           ("soundoff", "SOUND OFF", "#8a8a8a")]:
    pic(f"game/popup/gamepopup_btn_{name}.png", "button", 240, 62, label=label, color=color)

# Result screen.
pic("game/result/game_bg_companel.png", "result_panel", 400, 108)
pic("game/result/game_bg_pannel.png", "tag_panel", 60, 28)
pic("game/result/game_btn_menu.png", "button", 136, 56, label="MENU", color="#3b7fe0")
pic("game/result/game_btn_retry.png", "button", 136, 56, label="RETRY", color="#f59a1f")
# The local result shows the win picture at 0.7 W, right of the winner's piece: 240 wide keeps it
# inside the result panel (and the screen); the loss picture matches it.
pic("game/result/game_img_win.png", "word", 240, 84, text="YOU WIN!", color="#ffd23c", size=54)
pic("game/result/game_img_lose.png", "word", 240, 84, text="YOU LOSE", color="#9ec9ff", size=54)
pic("game/result/game_text_new.png", "word", 64, 28, text="NEW", color="#ff5a5a", size=20)
pic("game/result/game_text_top.png", "word", 64, 28, text="TOP", color="#ffe14d", size=20)
pic("game/result/game_ttf_result.png", "word", 280, 76, text="RESULT", color="#ffd23c", size=52)
pic("game/result/result_btn_share.png", "round_icon", 66, 66, icon="share", color="#3fb44a")

# Survival.
pic("game/survival_btn_roulette0.png", "roulette_button", 66, 66, lit=False)
pic("game/survival_btn_roulette1.png", "roulette_button", 66, 66, lit=True)
pic("game/survival_img_slotbg.png", "slot_frame", 260, 200, window=100)
pic("game/survival/servival_img_herodie.png", "piece", 60, 76, color="#b0b0b0", label="X", dead=True)
pic("game/survival/survival_btn_ok.png", "button", 150, 56, label="OK", color="#3fb44a")
pic("game/survival/survival_btn_roulettestop.png", "button", 170, 62, label="STOP", color="#e8413c")
for i in range(3):
    pic(f"game/survival/survival_effect_boom{i}.png", "boom", 64, 64, frame=i)
for i in range(4):
    pic(f"game/survival/survival_effect_sleep{i}.png", "sleep", 50, 50, frame=i)
pic("game/survival/survival_effect_scorex3.png", "word", 110, 56, text="x3", color="#ffd23c", size=44)
pic("game/survival/survival_effect_shield.png", "shield", 80, 80)
for i, kind in enumerate(ITEM_KINDS):
    pic(f"game/survival/survival_img_item{i}.png", "item", 100, 100, kind=kind)
pic("game/survival/survival_img_itembox.png", "item_box", 34, 34)
pic("game/survival/survival_img_roulettebg.png", "roulette_bg", 310, 310)
pic("game/survival/survival_img_select.png", "roulette_select", 84, 96)
pic("game/survival/survival_img_tip.png", "tip", 400, 500)
for n in range(1, ROULETTE_NUMBERS + 1):
    pic(f"game/survival/survival_text_no{n}.png", "number_disc", 58, 58, value=n)

# Main menu and its popups.
pic("mainmenu/mainmenu_img_bg.png", "menu_bg", W, H)
pic("mainmenu/mainmenu_img_title.png", "title", 312, 118)
for i, t in enumerate(TITLE_WORDS):
    pic(f"mainmenu/mainmenu_img_titleword_{i}.png", "ribbon", 340, 56, text=t)
pic("mainmenu/mainmenu_button_back.png", "round_icon", 60, 60, icon="back", color="#e8413c")
pic("mainmenu/mainmenu_btn_option.png", "round_icon", 60, 60, icon="gear", color="#3b7fe0")
pic("mainmenu/mainmenu_btn_computer_0.png", "mode_button", 200, 104, label="VS COM", color=COM_COLOR,
    icon="robot")
pic("mainmenu/mainmenu_btn_single_0.png", "mode_button", 200, 104, label="2-4\nPLAYERS",
    color="#3fb44a", icon="people")
pic("mainmenu/mainmenu_btn_survival_0.png", "mode_button", 406, 104, label="SURVIVAL", color="#e8413c",
    icon="ghost")
pic("mainmenu/mainmenu_btn_achieve_0.png", "button", 200, 76, label="ACHIEVE", color="#f5b21f",
    icon="trophy")
pic("mainmenu/mainmenu_btn_leader_0.png", "button", 200, 76, label="RANKING", color="#1fb6c9",
    icon="crown")
pic("mainmenu/mainmenu_btn_moregame.png", "button", 300, 58, label="MORE GAMES", color="#ff6fa8")
pic("mainmenu/mainmenu_img_bottombg.png", "bottom_bar", W, 56)
pic("mainmenu/mainmenu_sidebar_share.png", "round_icon", 56, 56, icon="share", color="#3fb44a")
pic("mainmenu/mainmenu_btn_facebook.png", "round_icon", 56, 56, icon="thumb", color="#4a67c9")
pic("mainmenu/mainmenu_btn_control.png", "round_icon", 56, 56, icon="pad", color="#2fa36b")
pic("mainmenu/mainmenu_img_selectbg.png", "select_panel", 370, 224)
for n in (2, 3, 4):
    pic(f"mainmenu/mainmenu_btn_{n}p.png", "button", 92, 72, label=f"{n}P", color=PLAYER_COLORS[n - 1])
pic("mainmenu/mainmenu_btn_play.png", "button", 184, 62, label="PLAY", color="#3fb44a")
pic("mainmenu/mainmenu_button_soundon.png", "button", 280, 58, label="SOUND ON", color="#8c5bd8",
    icon="speaker")
pic("mainmenu/mainmenu_button_soundoff.png", "button", 280, 58, label="SOUND OFF", color="#8a8a8a",
    icon="mute")
pic("mainmenu/option_btn_review.png", "button", 280, 58, label="RATE US", color="#f5b21f", icon="star")
pic("mainmenu/mainmenu_btn_longfacebook.png", "button", 280, 58, label="COMMUNITY", color="#4a67c9",
    icon="thumb")
pic("mainmenu/option_btn_gdpr.png", "button", 280, 58, label="PRIVACY", color="#1fb6c9", icon="lock")
pic("mainmenu/popup_button_smallyes_0.png", "button", 110, 60, label="YES", color="#3fb44a")
pic("mainmenu/popup_button_smallno_0.png", "button", 110, 60, label="NO", color="#e8413c")
pic("mainmenu/mainmenu_img_sidebarbg.png", "sidebar", 300, 640)
for i in range(3):
    pic(f"mainmenu/mainmenu_slide_achieve_{i}.png", "button", 220, 64, label=SIDE_ACHIEVE[i],
        color="#f5b21f", icon="trophy")
    pic(f"mainmenu/mainmenu_slide_leader_{i}.png", "button", 220, 64, label=SIDE_LEADER[i],
        color="#1fb6c9", icon="crown")
pic("mainmenu/mainmenu_side_signin.png", "button", 220, 60, label="SIGN IN", color="#3fb44a")
pic("mainmenu/mainmenu_side_signout.png", "button", 220, 60, label="SIGN OUT", color="#8a8a8a")

# Shared popup pieces. The two nine-slice backgrounds are 48 x 48 with an 18-unit border.
pic("global/global_popup_bg.png", "nine_slice", 48, 48, color="#fff6df", border="#8a5a2b")
pic("global/global_img_reviewbg.png", "nine_slice", 48, 48, color="#eaf6ff", border="#2f6db5")
pic("global/global_btn_cancle.png", "round_icon", 56, 56, icon="cross", color="#e8413c")
pic("global/global_btn_reviewcancle.png", "round_icon", 50, 50, icon="cross", color="#8a8a8a")
pic("global/global_btn_ok_0.png", "button", 160, 60, label="OK", color="#3fb44a")
pic("global/global_btn_reviewok.png", "button", 220, 64, label="", color="#f5b21f")
pic("global/global_img_check.png", "check", 44, 40, color="#ffffff")
pic("global/global_img_disstar.png", "star_pic", 58, 56, lit=False)
pic("global/global_img_enstar.png", "star_pic", 58, 56, lit=True)
pic("global/global_text_p.png", "word", 22, 32, text="P", color="#ffe14d", size=26)

# Terms agreement (shown to Korean-language players, so its words are Korean).
pic("agree/Board.png", "agree_board", 440, 660)
pic("agree/InBoard.png", "agree_inboard", 396, 380)
pic("agree/CheckButton_Service.png", "check_row", 300, 60, text="서비스 이용약관 동의 (필수)")
pic("agree/CheckButton_Privacy.png", "check_row", 300, 60, text="개인정보 수집 및 이용 동의 (필수)")
pic("agree/LinkButton.png", "button", 76, 40, label="보기", color="#8a8a8a", font="cjk")
pic("agree/OkButton.png", "button", 220, 64, label="동의하고 시작", color="#3fb44a", font="cjk")
pic("agree/Check.png", "check", 34, 30, color="#e8413c")

# Intro logo, privacy-consent spinner, cross-promotion and bottom-bar pictures.
pic("intro/intro_img_ci.png", "logo", 300, 160)
pic("gdpr/gdpr_img_loading.webp", "spinner", 64, 64)
for i in range(3):
    pic(f"more/button{i}.png", "tap_hint", 116, 92, frame=i)
pic("more/more_480x800.webp", "round_icon", 56, 56, icon="grid", color="#ff6fa8")
pic("menu/mainmeu_btn_youtube_480x800.webp", "round_icon", 56, 56, icon="play", color="#e8413c")
pic("more/ani/moregame.png", "button", 170, 70, label="MORE GAMES", color="#ff6fa8")

# Flags shown beside an online player's name, looked up by nation code; the game looks for the
# code as the host sends it, so both the lower- and the upper-case spelling exist.
pic("flag/none.png", "flag", 48, 32, design=None)
for code, design in FLAGS.items():
    pic(f"flag/{code}.png", "flag", 48, 32, design=design)
    pic(f"flag/{code.upper()}.png", "flag", 48, 32, design=design)

# Particle pictures (the particle files name them).
pic("effect/particle_soft.png", "particle", 32, 32, kind="soft")
pic("effect/particle_star.png", "particle", 32, 32, kind="star")
pic("effect/particle_flame.png", "particle", 32, 32, kind="flame")
