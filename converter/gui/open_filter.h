// The filter of the add-files dialog: "All files" first, then the kinds of
// video in a fixed order (AVI, MPEG, WMV, QuickTime, mobile, DVR-MS, FLV,
// AMV), each written as the file dialog reads it: "NAME (PATTERN ...)".
#pragma once

#include <QtCore/QStringList>

namespace morvane::converter::gui {

QStringList OpenDialogFilters();

} // namespace morvane::converter::gui
