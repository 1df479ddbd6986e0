// frmWelcome: shown at each start but the first. A white upper area with a
// background picture and three picture-and-label pairs ("News",
// "Subscribe", "Forum"), the safety sentence, and below a separator the
// default button "Continue" (modal result OK). Pointing at a pair makes its
// label bold and underlined; leaving it, bold only; a click opens its page.
#pragma once

#include <QtWidgets/QDialog>

#include "shell/qt/window_translator.h"

class QLabel;
class QPushButton;

namespace morvane::shell::qt {

class TfrmWelcome : public QDialog {
    Q_OBJECT
public:
    TfrmWelcome(QWidget* owner, LanguageHub& languages, const QString& applicationTitle);

    WindowTranslator& Translator() const { return *translator_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Pair { News, Subscribe, Forum };
    struct PairWidgets {
        Pair pair;
        QLabel* picture;
        QLabel* label;
    };

    void AddPair(Pair pair, const char* pictureName, const char* labelName, const char* picture,
                 const QString& text);
    void Layout();
    void SetHovered(const PairWidgets& pair, bool hovered);
    void OpenPair(Pair pair);

    std::vector<PairWidgets> pairs_;
    QLabel* safety_ = nullptr;
    QPushButton* continue_ = nullptr;
    WindowTranslator* translator_ = nullptr;
};

} // namespace morvane::shell::qt
