/*
 * Maps an engine media code to a display name and a nominal capacity in bytes by a linear search
 * of a fixed table. Codes not in the table get a generic name and capacity zero.
 */
#include "burner/disc_info.h"

namespace morvane::burner {

TDiscInfo::TDiscInfo(int mediaCode) : code_(mediaCode) {
    struct Row {
        int code;
        const char* name;
        double capacity;
    };
    // Capacities are in bytes; for example, 4.37 * kGiB is about 4.69e9. Read-only kinds carry 0.
    static const Row rows[] = {
        {0, "No Media", 0},
        {1, "DVD-ROM", 0},
        {2, "DVD-RAM", 9.4 * kGiB},
        {3, "DVD-R", 4.37 * kGiB},
        {4, "DVD-RW", 4.37 * kGiB},
        {5, "DVD+RW", 4.37 * kGiB},
        {6, "DVD+R", 4.37 * kGiB},
        {7, "DVD-R Dual Layer", 7.95 * kGiB},
        {8, "DVD+R Dual Layer", 7.95 * kGiB},
        {9, "CD-RW", 703 * kMiB},
        {10, "CD-R", 703 * kMiB},
        {14, "BD-R (Blu-Ray)", 23.28 * kGiB},
        {15, "BD-RE (Blu-Ray)", 23.28 * kGiB},
        {16, "BD-ROM (Blu-Ray)", 0},
        {255, "CD-ROM", 0},
    };
    for (const auto& row : rows) {
        if (row.code == mediaCode) {
            name_ = row.name;
            capacity_ = row.capacity;
            return;
        }
    }
    name_ = "Unknown Media";
    capacity_ = 0;
}

} // namespace morvane::burner
