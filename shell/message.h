// A message to the user as both applications show it: its kind, its buttons,
// the text it comes from (owner window or string table, and key) and the
// composed text. Windows show it in the message dialog; command lines print
// it. Code that needs to know which message it is compares its TextId, never
// a key string.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "shell/texts.h"

namespace morvane::shell {

enum class MessageKind { Information, Warning, Error, Confirmation };

// The buttons of the message dialog, as a set.
enum class MessageButton : uint32_t {
    None = 0,
    Ok = 1u << 0,
    Cancel = 1u << 1,
    Yes = 1u << 2,
    No = 1u << 3,
};

constexpr MessageButton operator|(MessageButton a, MessageButton b) {
    return static_cast<MessageButton>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool Has(MessageButton set, MessageButton button) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(button)) != 0;
}

struct Message {
    MessageKind kind = MessageKind::Information;
    MessageButton buttons = MessageButton::Ok;
    TextId id;        // the text the message comes from (the first, when composed)
    std::string text; // as the user is to read it
    std::string file; // the file concerned, when there is one

    bool Is(const TextId& other) const { return id == other; }
};

// A message made of one text alone, with OK (Yes and No for a confirmation).
inline Message MakeMessage(MessageKind kind, const TextId& id) {
    const MessageButton buttons = kind == MessageKind::Confirmation
                                      ? MessageButton::Yes | MessageButton::No
                                      : MessageButton::Ok;
    return {kind, buttons, id, Text(id), {}};
}

// The same with the text given (composed by the caller from `id` and others).
inline Message MakeMessage(MessageKind kind, const TextId& id, std::string text) {
    Message message = MakeMessage(kind, id);
    message.text = std::move(text);
    return message;
}

} // namespace morvane::shell
