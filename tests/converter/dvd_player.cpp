/*
 * Opens a DVD-Video folder with libdvdnav and pulls one block at a time until enough blocks have
 * been read inside a title, the player stops, a call fails, or 200000 events have passed. On the
 * way it records the title count and whether a menu with buttons showed outside a title, and
 * activates that menu's first button once so play can leave the menu. Still frames and waits are
 * skipped so the loop is not held up by them.
 */
#include "tests/converter/dvd_player.h"

#include <cstdint>
#include <vector>

#include <dvdnav/dvdnav.h>

namespace morvane::converter::test {

PlayReport PlayDvdFolder(const std::string& folder, int wantedTitleBlocks) {
    PlayReport report;
    dvdnav_t* nav = nullptr;
    if (dvdnav_open(&nav, folder.c_str()) != DVDNAV_STATUS_OK || !nav) {
        report.error = "dvdnav_open failed";
        return report;
    }
    report.opened = true;
    int32_t titles = 0;
    if (dvdnav_get_number_of_titles(nav, &titles) == DVDNAV_STATUS_OK)
        report.titles = titles;

    std::vector<uint8_t> block(DVD_VIDEO_LB_LEN);
    bool pressed = false;
    // The event cap ends the loop when the wanted block count is never reached.
    for (int events = 0; events < 200000 && report.titleBlocks < wantedTitleBlocks; ++events) {
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(nav, block.data(), &event, &length) != DVDNAV_STATUS_OK) {
            report.error = dvdnav_err_to_string(nav);
            break;
        }
        if (event == DVDNAV_BLOCK_OK) {
            if (dvdnav_is_domain_vts(nav))
                ++report.titleBlocks;
        } else if (event == DVDNAV_NAV_PACKET) {
            pci_t* pci = dvdnav_get_current_nav_pci(nav);
            // A menu counts only outside the title domain, so navigation packets of a title with
            // highlights are not taken for one.
            if (!dvdnav_is_domain_vts(nav) && pci && pci->hli.hl_gi.btn_ns > 0) {
                report.menuShown = true;
                report.menuButtons = pci->hli.hl_gi.btn_ns;
                if (!pressed) {
                    pressed = true;
                    dvdnav_button_select_and_activate(nav, pci, 1);
                }
            }
        } else if (event == DVDNAV_STILL_FRAME) {
            dvdnav_still_skip(nav);
        } else if (event == DVDNAV_WAIT) {
            dvdnav_wait_skip(nav);
        } else if (event == DVDNAV_STOP) {
            break;
        }
    }
    dvdnav_close(nav);
    return report;
}

} // namespace morvane::converter::test
