// Compiles the precompiled header that every test program shares (see
// tests/support/CMakeLists.txt); it has no code of its own.
