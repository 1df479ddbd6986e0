// Why a component call failed, in words: a method that returns a failure
// status may first describe the cause ("no space left on device while
// writing VTS_01_1.VOB"); its caller takes the description right after the
// call. One description per thread, shared by every library of the process
// (the part of SetErrorInfo/GetErrorInfo that our callers need).
#pragma once

#include <string>

namespace morvane::com {

// Replaces the calling thread's description (UTF-8).
void SetErrorDescription(std::string text);

// The calling thread's description, which is then cleared; empty when the
// last failure left none.
std::string TakeErrorDescription();

} // namespace morvane::com
