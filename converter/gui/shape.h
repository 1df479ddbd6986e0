// A plain rectangle with a fill and a one-pixel outline: the parts of the
// size bar (its frame, the filled part and the two capacity marks).
#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace morvane::converter::gui {

class FilledShape : public QWidget {
    Q_OBJECT
public:
    FilledShape(QWidget* parent, QColor fill, QColor outline);

    void SetColours(QColor fill, QColor outline);
    QColor Fill() const { return fill_; }
    QColor Outline() const { return outline_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QColor outline_;
};

} // namespace morvane::converter::gui
