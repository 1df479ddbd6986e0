#include "shell/qt/action_guard.h"

#include "shell/translation/shell_texts.h"

namespace morvane::shell::qt {

void ReportActionError(QWidget* parent, const std::string& text) noexcept {
    try {
        shell::Message message;
        message.kind = shell::MessageKind::Error;
        message.buttons = shell::MessageButton::Ok;
        message.id = translation::kErrorCaption;
        message.text = text;
        ShowMessage(parent, message);
    } catch (...) {
        // Nothing more can be done about an error while reporting one.
    }
}

} // namespace morvane::shell::qt
