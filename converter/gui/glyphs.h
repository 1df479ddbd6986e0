// The glyphs of the title list's buttons (add files, remove, move up, move
// down), drawn as vectors at 1x and 2x so they stay crisp on any screen.
#pragma once

#include <QtGui/QIcon>

namespace morvane::converter::gui {

enum class Glyph { AddFiles, Remove, MoveUp, MoveDown };

QIcon GlyphIcon(Glyph glyph);

} // namespace morvane::converter::gui
