// The converter's user messages by key, in English. Keys are numbered per
// string table ("IDS_" and a number); a translation layer may replace the
// texts, the keys stay.
#pragma once

#include <string>
#include <string_view>

namespace morvane::converter {

enum class StringTable {
    MainWindow,     // messages of the title list, the presets and the Create-DVD run
    CommonData,     // texts shared by the whole program (the refused-files question)
    ProgressWindow, // the progress window's button captions
};

enum class MessageKind { Information, Warning, Error, Confirmation };

// The text of `key` in `table`; the key itself when the table has no such key.
std::string MessageText(StringTable table, std::string_view key);

// A message as the user is to see it: its kind, the key it comes from and
// the composed text; `file` names the file concerned, when there is one.
struct Message {
    MessageKind kind = MessageKind::Information;
    std::string key;
    std::string text;
    std::string file;
};

// A main-window message with the key's text alone.
Message MainMessage(MessageKind kind, std::string_view key);

// The question asked once after a batch of files in which some were refused:
// common "IDS_4", a blank line, common "IDS_1", a space, common "IDS_2".
Message RefusedFilesQuestion();

} // namespace morvane::converter
