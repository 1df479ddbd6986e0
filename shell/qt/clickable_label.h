// A label the user clicks like a link: a hand cursor, clicked() on a left
// click released inside it, and optional underlining.
#pragma once

#include <QtWidgets/QLabel>

namespace morvane::shell::qt {

class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(const QString& text, QWidget* parent = nullptr, bool underlined = true);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace morvane::shell::qt
