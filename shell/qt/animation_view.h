// The progress window's animation area (FlashPlayerControl1): plays a GIF
// file over and over, its frames drawn centred on white and shrunk to fit.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QMovie;

namespace morvane::shell::qt {

class AnimationView : public QWidget {
    Q_OBJECT
public:
    explicit AnimationView(QWidget* parent = nullptr);

    // Starts FILE from its first frame; false (and nothing playing) when it
    // cannot be read.
    bool Play(const QString& file);
    void Stop();

    // The file playing, or empty.
    const QString& File() const { return file_; }
    bool Playing() const;
    QMovie* Movie() const { return movie_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMovie* movie_ = nullptr;
    QString file_;
};

} // namespace morvane::shell::qt
