// A shared library with a version built in, as the authoring library has.
#include "platform/version/version.h"

MORVANE_FILE_VERSION("1,1,1,113");

extern "C" int versioned_library_answer() {
    return 42;
}
