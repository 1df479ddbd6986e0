// Leak reports that are not ours: fontconfig loses a few bytes once, while it
// parses the system's font configuration on first use. Read by
// LeakSanitizer in sanitizer builds; unused otherwise.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
