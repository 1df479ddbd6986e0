// TDiscInfo: the name and nominal capacity of the media behind an engine
// media code.
#pragma once

#include <string>

namespace morvane::burner {

inline constexpr double kGiB = 1073741824.0;
inline constexpr double kMiB = 1048576.0;

class TDiscInfo {
public:
    explicit TDiscInfo(int mediaCode);

    int Code() const { return code_; }
    const std::string& Name() const { return name_; }
    // Nominal capacity in bytes; 0 for media that cannot be written.
    double Capacity() const { return capacity_; }

private:
    int code_;
    std::string name_;
    double capacity_;
};

} // namespace morvane::burner
