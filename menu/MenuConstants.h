#pragma once
// The front end's numbers: child tags and depths, button ids, pictures, times and the analytics
// names of the main menu and the screens and popups reached from it.
#include "engine/core/Types.h"

namespace menu {

// ---- tags and depths on the main menu layer (and, where said, on its scene) ---------------------
inline constexpr int kTagExitPopup = 1;
inline constexpr int kTagOptionPopup = 3;
inline constexpr int kTagSidebarButtonMenu = 4;
inline constexpr int kTagPrivacyPopup = 6;
/// On the scene.
inline constexpr int kTagReviewPrompt = 1000;

inline constexpr int kZSidebarButtonMenu = 10;
inline constexpr int kZPopup = 11;
inline constexpr int kZSidebar = 11;
inline constexpr int kZPrivacyPopup = 12;
inline constexpr int kZReviewPrompt = 1000;

/// Fixed priority of the keyboard listeners of the menu and the waiting screen.
inline constexpr int kKeyListenerPriority = 1;

// ---- main menu ----------------------------------------------------------------------------------
enum MainMenuButton : int {
    kBtnComputer = 0,
    kBtnSurvival = 1,
    kBtnLocal = 2,
    kBtnAchievements = 4,
    kBtnLeaderboards = 5,
    kBtnMoreGamesBar = 6,
    kBtnMoreGames = 7,
    kBtnShare = 8,
    kBtnSocial = 9,
    kBtnSidebar = 11,
    kBtnExit = 12,
    kBtnOptions = 13,
    kBtnVideo = 16,
};

/// How long ids 0, 1, 2, 4 and 5 ignore further taps, in seconds.
inline constexpr float kInputLockSeconds = 1.0f;
/// From the top edge, in units.
inline constexpr float kTopButtonsFromTop = 102.f;
inline constexpr float kRowGap = 6.f;
inline constexpr float kBottomBarStretchY = 1.2f;

inline constexpr const char* kPicMenuBackground = "mainmenu/mainmenu_img_bg.png";
inline constexpr const char* kPicTitle = "mainmenu/mainmenu_img_title.png";
inline constexpr const char* kPicTitleWordStem = "mainmenu/mainmenu_img_titleword";
inline constexpr const char* kPicExit = "mainmenu/mainmenu_button_back.png";
inline constexpr const char* kPicOptions = "mainmenu/mainmenu_btn_option.png";
inline constexpr const char* kPicComputer = "mainmenu/mainmenu_btn_computer_0.png";
inline constexpr const char* kPicLocal = "mainmenu/mainmenu_btn_single_0.png";
inline constexpr const char* kPicSurvival = "mainmenu/mainmenu_btn_survival_0.png";
inline constexpr const char* kPicAchievements = "mainmenu/mainmenu_btn_achieve_0.png";
inline constexpr const char* kPicLeaderboards = "mainmenu/mainmenu_btn_leader_0.png";
inline constexpr const char* kPicMoreGames = "mainmenu/mainmenu_btn_moregame.png";
inline constexpr const char* kPicBottomBar = "mainmenu/mainmenu_img_bottombg.png";
inline constexpr const char* kPicMoreGamesBar = "more/more_480x800.webp";
inline constexpr const char* kPicShare = "mainmenu/mainmenu_sidebar_share.png";
inline constexpr const char* kPicVideo = "menu/mainmeu_btn_youtube_480x800.webp";
inline constexpr const char* kPicSocial = "mainmenu/mainmenu_btn_facebook.png";
inline constexpr const char* kPicSidebarButton = "mainmenu/mainmenu_btn_control.png";

// ---- analytics ------------------------------------------------------------------------------------
inline constexpr const char* kScreenMainMenu = "MAINMENU";
inline constexpr const char* kScreenComputer = "VSCOM";
inline constexpr const char* kScreenLocal = "234PMODE";
inline constexpr const char* kScreenSurvival = "SURVIVAL";
inline constexpr const char* kScreenMultiplay = "MULTIPLAY";
inline constexpr const char* kEventMainMenu = "MAINMENU";
inline constexpr const char* kEventSidebar = "SIDEBAR";
inline constexpr const char* kActionSelect = "SELECT";

// ---- popups: the shared nine-slice panel ---------------------------------------------------------
inline constexpr eng::Rect kPanelSource{0, 0, 48, 48};
inline constexpr eng::Rect kPanelCentre{18, 18, 12, 12};
inline constexpr const char* kPicPopupPanel = "global/global_popup_bg.png";
inline constexpr const char* kPicPopupClose = "global/global_btn_cancle.png";

// ---- options popup --------------------------------------------------------------------------------
enum OptionButton : int {
    kOptSoundOn = 0,   // shows "on"; a tap switches the sound off
    kOptSoundOff = 1,  // shows "off"; a tap switches the sound on
    kOptReview = 2,
    kOptSocial = 3,
    kOptClose = 4,
    kOptPrivacy = 6,
};
inline constexpr eng::Size kOptionPanelSize{400, 360};
inline constexpr float kOptionGapWithPrivacy = 12.f;
inline constexpr float kOptionGapWithoutPrivacy = 28.f;
inline constexpr float kVersionFontSize = 20.f;
inline constexpr const char* kPicSoundOn = "mainmenu/mainmenu_button_soundon.png";
inline constexpr const char* kPicSoundOff = "mainmenu/mainmenu_button_soundoff.png";
inline constexpr const char* kPicReview = "mainmenu/option_btn_review.png";
inline constexpr const char* kPicLongSocial = "mainmenu/mainmenu_btn_longfacebook.png";
inline constexpr const char* kPicPrivacy = "mainmenu/option_btn_gdpr.png";

// ---- review prompt ---------------------------------------------------------------------------------
enum ReviewButton : int { kReviewClose = 0, kReviewRate = 1 };
inline constexpr int kTagReviewMessage = 992;
inline constexpr int kTagReviewRateMenu = 993;
inline constexpr int kTagLitStar = 991;
inline constexpr int kStarCount = 5;
/// Ratings from here up lead to the store.
inline constexpr int kStoreRatingFrom = 4;
inline constexpr float kStarX[kStarCount] = {0.14f, 0.32f, 0.5f, 0.68f, 0.86f};
inline constexpr float kStarY = 0.45f;
inline constexpr eng::Size kReviewPanelSize{400, 380};
inline constexpr float kReviewMessageFontSize = 26.f;
inline constexpr float kReviewApologyFontSize = 24.f;
inline constexpr float kReviewCaptionFontSize = 35.f;
inline constexpr float kReviewLineSpacing = 8.f;
inline constexpr float kReviewLetterSpacing = 2.f;
inline constexpr eng::Color3B kDimmed{100, 100, 100};
inline constexpr const char* kPicReviewPanel = "global/global_img_reviewbg.png";
inline constexpr const char* kPicStarOff = "global/global_img_disstar.png";
inline constexpr const char* kPicStarOn = "global/global_img_enstar.png";
inline constexpr const char* kPicReviewClose = "global/global_btn_reviewcancle.png";
inline constexpr const char* kPicReviewOk = "global/global_btn_reviewok.png";
inline constexpr const char* kPicReviewCheck = "global/global_img_check.png";
inline constexpr int kLaunchesBeforeReview = 5;

// ---- side bar and waiting screen ----------------------------------------------------------------------
enum SidebarButton : int {
    kSideQuickMatch = 0,
    kSideAchievements = 1,
    kSideLeaderboards = 2,
    kSideSignIn = 5,
    kSideSignOut = 6,
    kSideBackdrop = 7,
};
inline constexpr int kTagSignIn = 0;
inline constexpr int kTagSignOut = 1;
inline constexpr float kSlideSeconds = 0.1f;
/// Above the middle of the window, in units.
inline constexpr float kSidebarPictureRaise = 37.f;
inline constexpr const char* kPicSidebarPanel = "mainmenu/mainmenu_img_sidebarbg.png";
inline constexpr const char* kPicSlideAchieveStem = "mainmenu/mainmenu_slide_achieve";
inline constexpr const char* kPicSlideLeaderStem = "mainmenu/mainmenu_slide_leader";
inline constexpr const char* kPicSignIn = "mainmenu/mainmenu_side_signin.png";
inline constexpr const char* kPicSignOut = "mainmenu/mainmenu_side_signout.png";
inline constexpr const char* kEventSideMultiplay = "SIDE_MULTIPLAY";

/// The host gets this long to arrange a match, in seconds.
inline constexpr float kMatchWaitSeconds = 30.0f;
inline constexpr float kWaitBackgroundScale = 1.2f;

// ---- notices popup of online play --------------------------------------------------------------------
/// The close button's id; the OK button's id is the popup's mode (its localised word).
inline constexpr int kNoticeClose = 0;
inline constexpr eng::Size kNoticePanelSize{400, 240};
inline constexpr float kNoticeFontSize = 24.f;
inline constexpr float kNoticeLift = 15.f;  // everything sits this much lower than its fraction
inline constexpr float kNoticeCloseX = 0.93f, kNoticeCloseY = 0.49f;
inline constexpr float kNoticeCloseDrop = 17.f;
inline constexpr float kNoticeOkY = 0.25f;
inline constexpr float kNoticeTextGap = 6.f;  // between OK and the message above it
/// From OK to the main menu when the popup gives the match up or has lost the opponent, in seconds.
inline constexpr float kNoticeLeaveDelay = 0.4f;
inline constexpr const char* kPicNoticeOk = "global/global_btn_ok_0.png";

// ---- exit popup -------------------------------------------------------------------------------------
enum ExitButton : int { kExitNo = 0, kExitYes = 10, kExitMoreGames = 11 };
inline constexpr eng::Size kExitPanelSize{450, 340};
inline constexpr float kExitQuestionFontSize = 34.f;
inline constexpr float kExitQuestionGap = 6.f;  // between the buttons and the question above them
inline constexpr float kExitRowGap = 9.f;
inline constexpr const char* kPicExitYes = "mainmenu/popup_button_smallyes_0.png";
inline constexpr const char* kPicExitMoreGames = "more/ani/moregame.png";
inline constexpr const char* kPicExitNo = "mainmenu/popup_button_smallno_0.png";

}  // namespace menu
