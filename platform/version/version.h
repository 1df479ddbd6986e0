// File versions: a version text built into a program or library file, and
// reading it back from the file without loading it.
//
// Put MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION) at namespace scope in
// one source file of the program or shared library itself (not in a static
// library, whose object files the linker may leave out). The text is stored
// in the file behind a marker that nothing else contains; ReadFileVersion
// finds it.
//
// The project's version is written once, in project() of the top
// CMakeLists.txt; every target linking morvane_version gets it as
// MORVANE_PROJECT_FILE_VERSION ("1.1.1.113") and
// MORVANE_PROJECT_FILE_VERSION_COMMAS ("1,1,1,113"). A program's --version
// prints the former.
#pragma once

#include <string>

// The marker: bytes that never occur in ordinary text, then a name. The
// reader builds its copy at run time, so the reader's own file does not
// contain the marker (and so does not show a version it lacks).
#define MORVANE_FILE_VERSION_MARKER "\x7f\x1bMORVANE-FILE-VERSION\x1f"

#if defined(__has_attribute)
#if __has_attribute(retain)
#define MORVANE_FILE_VERSION_KEEP __attribute__((used, retain))
#endif
#endif
#ifndef MORVANE_FILE_VERSION_KEEP
#define MORVANE_FILE_VERSION_KEEP __attribute__((used))
#endif

// Builds TEXT (a string literal) into the file as its version.
#define MORVANE_FILE_VERSION(text)                                                                 \
    MORVANE_FILE_VERSION_KEEP static const char morvane_file_version_text_[] =                     \
        MORVANE_FILE_VERSION_MARKER text

namespace morvane::version {

// The text of a version that is not known.
inline constexpr const char* kUnknownVersion = "0.0.0.0";

// The version text built into the file at PATH; "0.0.0.0" when the file does
// not exist, cannot be read or holds no version.
std::string ReadFileVersion(const std::string& path);

// The version text built into the running program ("0.0.0.0" when none).
std::string ProgramVersion();

} // namespace morvane::version
