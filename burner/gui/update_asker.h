// The update check's question on the window's thread: the checker's thread
// posts it to the window, which shows it when the answer is still wanted and
// gives back the button pressed.
#pragma once

#include <QtWidgets/QWidget>

#include "shell/net/update_question.h"

namespace morvane::burner::gui {

class TPostingUpdateAsker final : public shell::net::UpdateAsker {
public:
    explicit TPostingUpdateAsker(QWidget* window) : window_(window) {}
    void Ask(const shell::Message& question,
             std::shared_ptr<shell::net::UpdateAnswer> answer) override;

private:
    QWidget* window_;
};

} // namespace morvane::burner::gui
