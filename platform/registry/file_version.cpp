// The project's version, built into the registry library's file.
#ifdef MORVANE_HAVE_VERSION
#include "platform/version/version.h"
MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION);
#endif
