/*
 * Keeps one libburn session for the whole process. Acquire starts libburn and hands out a shared
 * LibburnLibrary, and later callers get the same object for as long as any holder keeps it alive;
 * when the last copy is destroyed, burn_finish runs. Every libburn call here takes the recursive
 * Mutex, so Grab can call TakeMessages while it already holds the lock. ScanDrives lists the
 * drives and gives them free at once; GrabbedDrive then reserves one drive by address and hands it
 * back on Release or on destruction.
 */
#include "components/burnengine/libburn_library.h"

#include <chrono>
#include <cstring>
#include <thread>

#include <libburn/libburn.h>

namespace morvane::burnengine {

using namespace burn; // libburn's C++ declarations

namespace {

// Guards Acquire alone, so two threads cannot both find the session expired and both start
// libburn.
std::mutex& AcquireMutex() {
    static std::mutex m;
    return m;
}

// Held weakly so it does not keep the library alive: once the last shared_ptr is gone, lock()
// yields null and the next Acquire starts libburn afresh.
std::weak_ptr<LibburnLibrary>& Current() {
    static std::weak_ptr<LibburnLibrary> current;
    return current;
}

// True for a profile number in this fixed list. ScanDrives consults it only when none of a drive's
// write flags is set.
bool WriterProfile(int profile) {
    switch (profile) {
    case 0x09:
    case 0x0a:
    case 0x11:
    case 0x12:
    case 0x13:
    case 0x14:
    case 0x15:
    case 0x16:
    case 0x1a:
    case 0x1b:
    case 0x2b:
    case 0x41:
    case 0x43:
        return true;
    default:
        return false;
    }
}

} // namespace

// Recursive because a method that holds it may call another that locks it again, as Grab does
// through TakeMessages.
std::recursive_mutex& LibburnLibrary::Mutex() {
    static std::recursive_mutex m;
    return m;
}

std::shared_ptr<LibburnLibrary> LibburnLibrary::Acquire() {
    std::lock_guard guard(AcquireMutex());
    // Succeeds only while some holder still keeps the library, so concurrent users share one
    // session.
    if (auto existing = Current().lock())
        return existing;
    std::lock_guard lock(Mutex());
    // On failure nothing is stored in Current, so a later Acquire tries to start libburn again.
    if (!burn_initialize())
        return nullptr;
    // Messages are collected, never printed: the engine reports them itself.
    burn_msgs_set_severities(const_cast<char*>("SORRY"), const_cast<char*>("NEVER"),
                             const_cast<char*>("libburn: "));
    burn_allow_untested_profiles(1);
    // The constructor is private, so make_shared cannot reach it and the object is wrapped here
    // instead.
    std::shared_ptr<LibburnLibrary> library(new LibburnLibrary);
    Current() = library;
    return library;
}

// Runs when the last shared_ptr from Acquire is dropped; an Acquire after that initialises libburn
// again.
LibburnLibrary::~LibburnLibrary() {
    std::lock_guard lock(Mutex());
    burn_finish();
}

std::vector<LibburnLibrary::ScannedDrive> LibburnLibrary::ScanDrives() {
    std::lock_guard lock(Mutex());
    std::vector<ScannedDrive> drives;
    burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    int rc;
    // Polls every 10 ms while the scan answers 0; a negative answer gives back an empty list.
    while ((rc = burn_drive_scan(&infos, &count)) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (rc < 0)
        return drives;
    for (unsigned int i = 0; i < count; ++i) {
        ScannedDrive drive;
        char address[BURN_DRIVE_ADR_LEN] = {};
        // A drive whose address cannot be read is left out of the list.
        if (burn_drive_d_get_adr(infos[i].drive, address) <= 0)
            continue;
        drive.address = address;
        std::string vendor = infos[i].vendor, product = infos[i].product;
        // Trailing blanks are stripped from both fields. For example, "ABC   " and "XYZ 12  " give
        // "ABC XYZ 12", and an empty vendor leaves just the product.
        while (!vendor.empty() && vendor.back() == ' ')
            vendor.pop_back();
        while (!product.empty() && product.back() == ' ')
            product.pop_back();
        drive.name = vendor.empty() ? product : vendor + " " + product;
        drive.writer = infos[i].write_dvdr || infos[i].write_dvdram || infos[i].write_cdr ||
                       infos[i].write_cdrw;
        // The profile list is read only for a drive that no write flag marks as a writer; at most
        // 64 entries are examined, even if n reports more.
        int profiles[64];
        char current[64];
        int n = 0;
        if (!drive.writer &&
            burn_drive_get_all_profiles(infos[i].drive, &n, profiles, current) > 0) {
            for (int p = 0; p < n && p < 64; ++p)
                drive.writer = drive.writer || WriterProfile(profiles[p]);
        }
        drives.push_back(std::move(drive));
    }
    // Gives every drive free again: each device grabs its own when it needs it.
    burn_drive_info_free(infos);
    return drives;
}

std::string LibburnLibrary::TakeMessages() {
    std::lock_guard lock(Mutex());
    std::string last;
    int code = 0, osErrno = 0;
    char text[BURN_MSGS_MESSAGE_LEN];
    char severity[81];
    while (burn_msgs_obtain(const_cast<char*>("SORRY"), &code, text, &osErrno, severity) > 0) {
        last = text;
        // The system's own reason, when libburn kept it ("No space left on device").
        if (osErrno != 0)
            last += std::string(" (") + std::strerror(osErrno) + ")";
    }
    return last;
}

errors::Result<std::unique_ptr<GrabbedDrive>> GrabbedDrive::Grab(const std::string& address) {
    std::lock_guard lock(LibburnLibrary::Mutex());
    std::unique_ptr<GrabbedDrive> grabbed(new GrabbedDrive);
    std::string adr = address;
    int rc = burn_drive_scan_and_grab(&grabbed->infos_, adr.data(), 1);
    if (rc != 1 || !grabbed->infos_) {
        grabbed->infos_ = nullptr;
        std::string why = LibburnLibrary::TakeMessages();
        return errors::Fail("cannot open the recorder " + address +
                            (why.empty() ? "" : ": " + why));
    }
    grabbed->drive_ = grabbed->infos_[0].drive;
    return grabbed;
}

void GrabbedDrive::Release(bool eject) {
    std::lock_guard lock(LibburnLibrary::Mutex());
    if (drive_)
        burn_drive_release(drive_, eject ? 1 : 0);
    drive_ = nullptr;
    if (infos_)
        burn_drive_info_free(infos_);
    infos_ = nullptr;
}

GrabbedDrive::~GrabbedDrive() {
    Release(false);
}

} // namespace morvane::burnengine
