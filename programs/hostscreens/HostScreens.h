#pragma once
// The program host's own screens (the desktop's and the browser's), drawn over the game where the
// phone's game service draws its own, in the player's language and in the game's look (its popup
// panel, buttons and font):
//
// - matchmaking: while the game's waiting screen is up, a panel says "searching for an opponent"
//   and the seconds so far; its cancel button gives the search up as the waiting screen's back key
//   does (the game sends the host its "search given up" and shows the menu);
// - invitation: while the side bar is on the screen, an entry on its panel takes a friend's name
//   (typed, Enter or the button sends it) and hands it to the invitation call;
// - achievements and rankings: modal lists of what the host's records keep (HostRecords.h), each
//   achievement with the day it was reached, the best of each board; a close button or the back
//   key closes them.
//
// The screens are engine nodes on the running scene, above everything the game puts there, so the
// game's text layout, input and drawing apply to them; they are there only while one is shown.
// What is typed comes from the window's events, which the host's screens see before the game
// (HostScreenEvents.h turns SDL's into press(), type() and key()). Main thread only.
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "HostRecords.h"
#include "engine/Engine.h"
#include "host/online/OnlineHost.h"
#include "host/online/ServiceRequest.h"

class HostScreens {
public:
    /// Tag and depth of the screens' root on the running scene: above every overlay of the game.
    static constexpr int kTag = 0x4f53;
    static constexpr int kDepth = 1 << 20;
    /// The longest name typed, in bytes: the longest a player's name can be (what a hello carries).
    static constexpr size_t kMaxNameBytes = online::ServiceRequest::kMaxHelloName;

    enum class List { None, Achievements, Rankings };

    HostScreens(int languageIndex, const HostRecords& records);
    ~HostScreens();
    HostScreens(const HostScreens&) = delete;
    HostScreens& operator=(const HostScreens&) = delete;

    /// Sends an invitation for that name; false when there is no online play to send it with.
    void setInvite(std::function<bool(const std::string&)> invite) { invite_ = std::move(invite); }
    /// Shows a short note (the host's toast).
    void setNote(std::function<void(const std::string&)> note) { note_ = std::move(note); }

    /// Asks for the global ranking as the rankings open; false when offline, and the section says
    /// it is not available.
    void setRankingAsk(std::function<bool()> ask) { askRanking_ = std::move(ask); }
    /// The service's answer, drawn in the rankings' global section (at once when they are open).
    void showGlobalRanking(const online::OnlineHost::Ranking& ranking, const std::string& ownName);

    void showAchievements();
    void showRankings();
    void closeList();
    List openList() const { return list_; }

    /// Once a frame, after the game's frame: follows the running scene (the waiting screen, the
    /// side bar), the seconds of the search, and keeps the root on the scene while anything shows.
    void update();
    /// The keys a name is typed with; every other key is Other.
    enum class Key { Backspace, Enter, Escape, Screenshot, Other };
    /// A press of the mouse anywhere, before the game sees it: it ends the typing (a press on the
    /// name field starts it again).
    void press();
    /// Text typed, before the game sees it; true when the name field took it.
    bool type(const std::string& utf8);
    /// A key going down or up, before the game sees it; true when the name field took it. A key
    /// taken as it went down is taken as it comes up.
    bool key(Key which, int code, bool down);
    /// The window's text input follows the typing (on while a name is typed).
    void setTextInput(std::function<void(bool)> textInput) { textInput_ = std::move(textInput); }
    bool textInputSet() const { return static_cast<bool>(textInput_); }

    bool isSearching() const { return searchingSince_.has_value(); }
    bool isInviteShown() const;
    bool isTyping() const { return typing_; }
    const std::string& typedName() const { return name_; }
    /// Starts typing into the name field, as a tap on it does.
    void startTyping();
    /// Sends the typed name, as the invite button does.
    void sendInvitation();

    /// The screens' root (on the running scene while anything shows).
    eng::Node* root() const { return root_.get(); }

private:
    std::function<bool()> askRanking_;
    std::optional<online::OnlineHost::Ranking> global_;
    std::string ownName_;

    void buildSearch();
    void buildInvite();
    void buildList(List which);
    void refreshName();
    void stopTyping();
    void onButton(eng::Ref* sender);

    int language_;
    const HostRecords& records_;
    std::function<bool(const std::string&)> invite_;
    std::function<void(const std::string&)> note_;
    std::function<void(bool)> textInput_;
    eng::RefPtr<eng::Node> root_;
    eng::Node* search_ = nullptr;  // children of the root
    eng::Label* seconds_ = nullptr;
    eng::Node* inviteEntry_ = nullptr;
    eng::Label* nameLabel_ = nullptr;
    eng::Node* listPanel_ = nullptr;
    List list_ = List::None;
    eng::ListenerHandle keys_;
    bool attached_ = false;  // the root was on the running scene after the last update
    std::optional<double> searchingSince_;
    int shownSeconds_ = -1;
    bool typing_ = false;
    std::string name_;
    std::set<int> heldKeys_;  // keys taken while down, taken again when they come up
};
