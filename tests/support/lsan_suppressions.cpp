// Leak reports that are not ours: fontconfig keeps a few bytes of its parsed
// configuration for good once menu text is drawn in the process. Read by
// LeakSanitizer in sanitizer builds; unused otherwise.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
