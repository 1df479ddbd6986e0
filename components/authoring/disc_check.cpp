/*
 * Verifies a finished DVD-Video folder by playing it through libdvdnav as a viewer would. Each
 * place reached is compared with what the project expects. Player wraps one dvdnav handle, and
 * each of its actions ends in Settle, which reads blocks until something is shown and reports it
 * as a Place. DiscChecker drives the player in a fixed order: start and title count, the TITLE
 * key, every button of every reachable page, then each title's start and what follows its end. The
 * check stops at the first mismatch. CheckDisc returns that fault or a summary line.
 */
#include "components/authoring/disc_check.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include <dvdnav/dvdnav.h>

namespace morvane::authoring {
namespace {

// Events read at most while waiting for something to be shown: far more
// than a menu's first picture or the last stretch of a title takes.
constexpr int kMostEvents = 1 << 16;
// How many blocks before its end a title is taken up again.
constexpr uint32_t kBlocksBeforeEnd = 16;

// Where the player is: a menu page, a title (and chapter), the end of play,
// or nowhere with the reason.
struct Place {
    // kNowhere carries the reason in `why`; kStopped needs no index.
    enum Kind { kNowhere, kMenu, kTitle, kStopped } kind = kNowhere;
    int index = 0;   // 0-based page or title
    int chapter = 0; // 1-based; 0 where any chapter will do
    std::string why;

    static Place Menu(int page) { return {kMenu, page, 0, {}}; }
    static Place Title(int title, int chapter = 0) { return {kTitle, title, chapter, {}}; }
    static Place Stopped() { return {kStopped, 0, 0, {}}; }
    static Place Nowhere(std::string why) { return {kNowhere, 0, 0, std::move(why)}; }

    std::string Text() const {
        switch (kind) {
        case kMenu:
            return "menu page " + std::to_string(index + 1);
        case kTitle:
            return "title " + std::to_string(index + 1) +
                   (chapter > 1 ? " chapter " + std::to_string(chapter) : "");
        case kStopped:
            return "the end of play";
        case kNowhere:
            break;
        }
        // Only kNowhere gets here; its reason is added in parentheses when there is one.
        return why.empty() ? "nowhere" : "nowhere (" + why + ")";
    }
};

// `got` is the place `want` names (a title at any chapter when `want` names none).
bool Reaches(const Place& got, const Place& want) {
    // Nowhere never matches, not even another Nowhere, so a failed action always counts as a
    // fault; any two ends of play match.
    if (got.kind != want.kind || got.kind == Place::kNowhere)
        return false;
    if (got.kind == Place::kStopped)
        return true;
    if (got.index != want.index)
        return false;
    // Menus match on the page alone. Titles match on the chapter only when `want` names one, so
    // Title(2, 0) accepts title 3 at chapter 5.
    return got.kind != Place::kTitle || want.chapter == 0 || got.chapter == want.chapter;
}

// libdvdnav over one DVD-Video folder, driven as a player's remote would.
class Player {
public:
    // block_ holds the one logical block each read fills.
    explicit Player(std::string folder) : folder_(std::move(folder)), block_(DVD_VIDEO_LB_LEN) {}
    ~Player() { Close(); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Opens the folder afresh and plays up to the first thing shown.
    Place Start() {
        Close();
        // The logger table is static so it outlives the handle. `this` reaches Log as its first
        // argument so the message can be stored.
        static const dvdnav_logger_cb logger{&Player::Log};
        dvdnav_t* nav = nullptr;
        if (dvdnav_open2(&nav, this, &logger, folder_.c_str()) != DVDNAV_STATUS_OK || !nav)
            return Place::Nowhere("the folder does not open as a DVD" + LastMessage());
        nav_ = nav;
        stopped_ = false;
        // The flag makes dvdnav_get_position measure the whole program chain rather than one cell,
        // which the seek in PlayOnFromEnd relies on.
        dvdnav_set_PGC_positioning_flag(nav_, 1);
        return Settle();
    }

    // With no handle, or after DVDNAV_STOP, the player counts as stopped; callers then Start it
    // again.
    bool Stopped() const { return !nav_ || stopped_; }

    int Titles() {
        int32_t titles = 0;
        if (!nav_ || dvdnav_get_number_of_titles(nav_, &titles) != DVDNAV_STATUS_OK)
            return -1;
        return titles;
    }

    // The buttons of the menu shown.
    int Buttons() const { return pci_ ? pci_->hli.hl_gi.btn_ns : 0; }

    // The remote's TITLE or MENU key.
    Place MenuKey(DVDMenuID_t menu) {
        if (Stopped())
            return Place::Nowhere("play has ended");
        if (dvdnav_menu_call(nav_, menu) != DVDNAV_STATUS_OK)
            return Place::Nowhere(std::string("refused: ") + dvdnav_err_to_string(nav_));
        return Settle();
    }

    // Selects and activates button `button` (1-based) of the menu shown.
    Place Press(int button) {
        if (Stopped() || !pci_)
            return Place::Nowhere("no menu is shown");
        // pci_ comes from the last Settle and stays usable only because no block has been read
        // since.
        if (dvdnav_button_select_and_activate(nav_, pci_, button) != DVDNAV_STATUS_OK)
            return Place::Nowhere(std::string("the button cannot be pressed: ") +
                                  dvdnav_err_to_string(nav_));
        return Settle();
    }

    // Title `title` (1-based) from its start.
    Place PlayTitle(int title) {
        // A stopped player is reopened, so titles can still be played after a button or a post
        // command has ended play.
        if (Stopped()) {
            const Place start = Start();
            if (start.kind == Place::kNowhere)
                return start;
        }
        if (dvdnav_title_play(nav_, title) != DVDNAV_STATUS_OK)
            return Place::Nowhere(std::string("refused: ") + dvdnav_err_to_string(nav_));
        return Settle();
    }

    // Takes the title being played up again shortly before its end and plays
    // on until something else is shown: what its post command leads to.
    Place PlayOnFromEnd(int title) {
        uint32_t position = 0, length = 0;
        if (Stopped() || dvdnav_get_position(nav_, &position, &length) != DVDNAV_STATUS_OK ||
            length == 0)
            return Place::Nowhere("its length is unknown");
        // Example: a title 10,000 blocks long is taken up at block 9,984; one of 16 blocks or
        // fewer is taken up at block 0.
        const uint32_t target = length > kBlocksBeforeEnd ? length - kBlocksBeforeEnd : 0;
        if (dvdnav_sector_search(nav_, target, SEEK_SET) != DVDNAV_STATUS_OK)
            return Place::Nowhere(std::string("its end cannot be reached: ") +
                                  dvdnav_err_to_string(nav_));
        Place landed = Settle();
        // Landing anywhere other than this title already answers where play goes next, so that
        // place is returned.
        if (landed.kind != Place::kTitle || landed.index != title - 1)
            return landed;
        uint32_t from = 0;
        (void)dvdnav_get_position(nav_, &from, &length);
        // Cells of the title's last stretch come first; the same title
        // again from an earlier point means it began anew.
        for (int cells = 0; cells < 8; ++cells) {
            Place next = Settle();
            if (next.kind != Place::kTitle || next.index != title - 1)
                return next;
            uint32_t now = 0;
            if (dvdnav_get_position(nav_, &now, &length) == DVDNAV_STATUS_OK && now < from)
                return next;
        }
        // Still inside the same title after eight cells counts as not ending.
        return Place::Nowhere("it does not end");
    }

private:
    static void Log(void* self, dvdnav_logger_level_t level, const char* format, va_list args) {
        // Only error messages are kept, each one replacing the last, so that a failed open can add
        // the latest to its reason.
        if (level != DVDNAV_LOGGER_LEVEL_ERROR)
            return;
        char text[512];
        // Messages longer than 511 characters are cut by vsnprintf.
        std::vsnprintf(text, sizeof text, format, args);
        static_cast<Player*>(self)->lastMessage_ = text;
    }

    std::string LastMessage() const { return lastMessage_.empty() ? "" : ": " + lastMessage_; }

    void Close() {
        // pci_ comes from the handle, so it is dropped together with it.
        pci_ = nullptr;
        if (nav_)
            dvdnav_close(nav_);
        nav_ = nullptr;
    }

    Place Here() {
        int32_t title = 0, part = 0;
        // dvdnav counts titles and parts from 1; the Place index becomes 0-based while the chapter
        // stays 1-based.
        if (dvdnav_is_domain_vts(nav_)) {
            dvdnav_current_title_info(nav_, &title, &part);
            return Place::Title(title - 1, part);
        }
        if (dvdnav_is_domain_vtsm(nav_)) {
            // In a title-set menu, the program chain number is taken as the page: program chain 3
            // becomes page index 2.
            int32_t pgc = 0, program = 0;
            dvdnav_current_title_program(nav_, &title, &pgc, &program);
            return Place::Menu(pgc - 1);
        }
        return Place::Nowhere("outside the titles and menus");
    }

    // Reads on until something new is shown: a title's first block, a menu
    // with its buttons, a menu waiting for a button (also the one shown
    // before, when the last action changed nothing), or the end of play.
    Place Settle() {
        // pci_ is cleared so that only a menu reached by this Settle can be pressed.
        pci_ = nullptr;
        bool moved = false; // a cell began since the last action
        for (int n = 0; n < kMostEvents; ++n) {
            int32_t event = 0, length = 0;
            if (dvdnav_get_next_block(nav_, block_.data(), &event, &length) != DVDNAV_STATUS_OK)
                return Place::Nowhere(std::string("reading failed: ") + dvdnav_err_to_string(nav_));
            switch (event) {
            case DVDNAV_BLOCK_OK:
                // A data block in a title counts only after a cell change, so blocks still left
                // from before the action are not taken as an arrival.
                if (moved && dvdnav_is_domain_vts(nav_))
                    return Here();
                break;
            case DVDNAV_CELL_CHANGE:
                moved = true;
                break;
            case DVDNAV_NAV_PACKET:
                // A menu is reported at the first navigation packet after a cell change that
                // carries buttons; its highlight data stays in pci_ for Press.
                if (moved && dvdnav_is_domain_vtsm(nav_)) {
                    pci_t* pci = dvdnav_get_current_nav_pci(nav_);
                    if (pci && pci->hli.hl_gi.btn_ns > 0) {
                        pci_ = pci;
                        return Here();
                    }
                }
                break;
            case DVDNAV_STILL_FRAME:
                // A still in a menu is where a viewer would choose, so it is reported even without
                // a cell change. This is how a press that changes nothing returns the same page.
                // Stills in titles are skipped as if waited out.
                if (dvdnav_is_domain_vtsm(nav_)) {
                    pci_ = dvdnav_get_current_nav_pci(nav_);
                    return Here();
                }
                dvdnav_still_skip(nav_);
                break;
            case DVDNAV_WAIT:
                dvdnav_wait_skip(nav_);
                break;
            case DVDNAV_STOP:
                // Marks the player stopped so the next PlayTitle or ShowPage reopens the folder.
                stopped_ = true;
                return Place::Stopped();
            default:
                break;
            }
        }
        // Reaching the event limit means the disc loops or stalls without showing anything.
        return Place::Nowhere("nothing is shown after " + std::to_string(kMostEvents) + " blocks");
    }

    std::string folder_;
    dvdnav_t* nav_ = nullptr;
    pci_t* pci_ = nullptr; // of the menu shown; valid until the next block is read
    bool stopped_ = false;
    std::vector<uint8_t> block_;
    std::string lastMessage_;
};

std::string Count(size_t n, const char* what) {
    // Example: Count(1, "title") gives "1 title", Count(3, "button") gives "3 buttons".
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

class DiscChecker {
public:
    DiscChecker(const std::string& folder, const ScriptProject& project)
        : player_(folder), project_(project) {}

    DiscCheckResult Run() {
        const std::string fault = FirstFault();
        if (!fault.empty())
            return {false, "Disc check failed: " + fault};
        std::string line = "Disc check: " + Count(project_.titles.size(), "title") + ", " +
                           Count(project_.pages.size(), "menu page") + ", " +
                           Count(buttons_, "button") + ": all lead where they should";
        // Pages that no route from page 1 reaches are listed but not failed, as in "menu pages 2,
        // 4".
        if (!unreached_.empty())
            line += " (not reached from the first page, so not checked: menu page" +
                    std::string(unreached_.size() == 1 ? " " : "s ") + unreached_ + ")";
        return {true, line};
    }

private:
    int Pages() const { return static_cast<int>(project_.pages.size()); }
    int Titles() const { return static_cast<int>(project_.titles.size()); }

    std::optional<Place> FirstPlay() const {
        // A jump to a title expects its first chapter, with the operand taken as a 0-based title.
        // A jump to a menu expects page 1 only when pages exist; other kinds check nothing.
        if (project_.firstPlayKind == kFirstPlayJumpToTitle)
            return Place::Title(project_.firstPlayOperand, 1);
        if (project_.firstPlayKind == kFirstPlayJumpToMenu && Pages() > 0)
            return Place::Menu(0);
        return std::nullopt;
    }

    std::optional<Place> ButtonLeadsTo(const ScriptButton& button) const {
        // Type 1 expects title cmdOp1 at chapter cmdOp2 + 1 (cmdOp2 counting from 0), type 2 page
        // cmdOp1, and type 4 the end of play.
        switch (button.cmdType) {
        case 1:
            return Place::Title(button.cmdOp1, button.cmdOp2 + 1);
        case 2:
            return Place::Menu(button.cmdOp1);
        case 4:
            return Place::Stopped();
        default:
            return std::nullopt; // resume, or only a choice of audio or subtitles
        }
    }

    std::optional<Place> AfterTitle(const ScriptTitle& title) const {
        switch (title.postKind) {
        case kPostJumpToTitle:
            return Place::Title(title.postOperand, 1);
        case kPostCallMenu:
            // Calling the menu expects page 1 only when the disc has pages; otherwise nothing is
            // checked.
            if (Pages() > 0)
                return Place::Menu(0);
            return std::nullopt;
        case kPostExit:
            return Place::Stopped();
        default:
            return std::nullopt;
        }
    }

    std::string FirstFault() {
        const Place first = player_.Start();
        if (first.kind == Place::kNowhere)
            return "the disc does not play: " + first.why;
        // A title count dvdnav cannot read (-1) always differs and prints as 0 titles.
        if (player_.Titles() != Titles())
            return "the disc has " +
                   Count(static_cast<size_t>(std::max(player_.Titles(), 0)), "title") +
                   " instead of " + std::to_string(Titles());
        if (const std::optional<Place> want = FirstPlay(); want && !Reaches(first, *want))
            return "the disc starts at " + first.Text() + " instead of " + want->Text();

        // With pages, the TITLE key must show page 1; without pages, it must start title 1 at its
        // first chapter.
        const Place top = Pages() > 0 ? Place::Menu(0) : Place::Title(0, 1);
        const Place title = player_.MenuKey(DVD_MENU_Title);
        if (!Reaches(title, top))
            return "the TITLE key leads to " + title.Text() + " instead of " + top.Text();

        if (std::string fault = CheckMenus(); !fault.empty())
            return fault;
        // Titles are checked after the menus, each from its own start, so a failure in one title
        // never hides the menu faults found before it.
        for (int t = 0; t < Titles(); ++t) {
            if (std::string fault = CheckTitle(t); !fault.empty())
                return fault;
        }
        return {};
    }

    // The pages in the order they are found from the first, and the buttons
    // to press from the first page to reach each.
    void FindRoutes() {
        // A breadth-first walk over jump-to-page buttons from page 1 gives each page its shortest
        // list of buttons, and the first route found is kept. Example: page 1 button 2 leads to
        // page 3, and page 3 button 1 to page 2; the routes are then {} for page 1, {2} for page
        // 3, {2,1} for page 2, in the order 1, 3, 2.
        routes_.assign(project_.pages.size(), std::nullopt);
        order_.clear();
        if (project_.pages.empty())
            return;
        routes_[0] = std::vector<int>{};
        std::deque<int> waiting{0};
        while (!waiting.empty()) {
            const int page = waiting.front();
            waiting.pop_front();
            order_.push_back(page);
            const auto& buttons = project_.pages[static_cast<size_t>(page)];
            for (size_t b = 0; b < buttons.size(); ++b) {
                const int to = buttons[b].cmdOp1;
                // Skips buttons that do not open a page, targets outside the pages, and pages that
                // already have a route.
                if (buttons[b].cmdType != 2 || to < 0 || to >= Pages() ||
                    routes_[static_cast<size_t>(to)])
                    continue;
                std::vector<int> route = *routes_[static_cast<size_t>(page)];
                route.push_back(static_cast<int>(b) + 1);
                routes_[static_cast<size_t>(to)] = std::move(route);
                waiting.push_back(to);
            }
        }
        for (int page = 0; page < Pages(); ++page) {
            if (routes_[static_cast<size_t>(page)])
                continue;
            unreached_ += (unreached_.empty() ? "" : ", ") + std::to_string(page + 1);
        }
    }

    // Shows menu page `page` the way a viewer gets there: the MENU key, then
    // the buttons that lead on to it.
    std::string ShowPage(int page) {
        // A press or a title may have ended play, so the folder is opened again first.
        if (player_.Stopped()) {
            const Place start = player_.Start();
            if (start.kind == Place::kNowhere)
                return "the disc does not play again: " + start.why;
        }
        Place at = player_.MenuKey(DVD_MENU_Root);
        if (!Reaches(at, Place::Menu(0)))
            return "the MENU key leads to " + at.Text() + " instead of menu page 1";
        // Each press replaces `at`; a wrong step shows up as the final place not being the page.
        for (int button : *routes_[static_cast<size_t>(page)])
            at = player_.Press(button);
        if (!Reaches(at, Place::Menu(page)))
            return "menu page " + std::to_string(page + 1) +
                   " cannot be reached: the way there ends at " + at.Text();
        return {};
    }

    std::string CheckMenus() {
        FindRoutes();
        for (int page : order_) {
            const auto& buttons = project_.pages[static_cast<size_t>(page)];
            const std::string pageName = "menu page " + std::to_string(page + 1);
            for (size_t b = 0; b < buttons.size(); ++b) {
                // The page is shown afresh before every button because pressing one leaves it.
                if (std::string fault = ShowPage(page); !fault.empty())
                    return fault;
                if (player_.Buttons() != static_cast<int>(buttons.size()))
                    return pageName + " shows " +
                           Count(static_cast<size_t>(player_.Buttons()), "button") +
                           " instead of " + std::to_string(buttons.size());
                // Buttons with no checkable target are still pressed and counted; only those with
                // an expected place must reach it.
                const std::optional<Place> want = ButtonLeadsTo(buttons[b]);
                const Place got = player_.Press(static_cast<int>(b) + 1);
                if (want && !Reaches(got, *want))
                    return "button " + std::to_string(b + 1) + " of " + pageName + " leads to " +
                           got.Text() + " instead of " + want->Text();
                ++buttons_;
            }
        }
        return {};
    }

    std::string CheckTitle(int t) {
        const std::string name = "title " + std::to_string(t + 1);
        const Place start = player_.PlayTitle(t + 1);
        if (!Reaches(start, Place::Title(t, 1)))
            return name + " does not start: it shows " + start.Text();
        // The seek near the end works on the title just started, so PlayTitle must come first.
        const Place next = player_.PlayOnFromEnd(t + 1);
        const std::optional<Place> want = AfterTitle(project_.titles[static_cast<size_t>(t)]);
        if (want && !Reaches(next, *want))
            return name + " goes on to " + next.Text() + " instead of " + want->Text();
        // With no expected place, any outcome passes except play that shows nothing.
        if (!want && next.kind == Place::kNowhere)
            return name + " does not end well: " + next.why;
        return {};
    }

    Player player_;
    const ScriptProject& project_;
    std::vector<std::optional<std::vector<int>>> routes_;
    std::vector<int> order_;
    std::string unreached_;
    size_t buttons_ = 0;
};

} // namespace

// A fresh checker each call, so the routes, unreached pages and button count start empty.
DiscCheckResult CheckDisc(const std::string& folder, const ScriptProject& project) {
    return DiscChecker(folder, project).Run();
}

} // namespace morvane::authoring
