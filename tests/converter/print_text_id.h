// How test failures show a text: its window and key.
#pragma once

#include <ostream>

#include "shell/texts.h"

namespace morvane::shell {
inline void PrintTo(const TextId& id, std::ostream* os) {
    *os << id.window << "/" << id.key;
}
} // namespace morvane::shell
