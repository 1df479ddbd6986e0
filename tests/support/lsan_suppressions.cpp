// Leak reports that are not ours: fontconfig keeps a few bytes of its parsed
// configuration for good once menu text is drawn in the process; glib's and
// the loader's thread-local blocks are reported by a test that does not let
// the leak checker read thread-local storage. Read by LeakSanitizer in
// sanitizer builds; unused otherwise.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:_dl_resize_dtv\n";
}
