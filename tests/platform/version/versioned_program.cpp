// A program with a version built in.
#include "platform/version/version.h"

MORVANE_FILE_VERSION("2.0.0.7");

int main() {
    return 0;
}
