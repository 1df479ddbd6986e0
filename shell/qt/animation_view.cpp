/*
 * Plays a GIF in a loop through a QMovie the widget owns. Play stops any earlier movie and keeps
 * the new one only if its first frame loads. Each new frame repaints the widget, and the end of
 * the file restarts the movie. paintEvent draws the current frame centred on white, shrinking it
 * only when it is larger than the widget.
 */
#include "shell/qt/animation_view.h"

#include <QtGui/QMovie>
#include <QtGui/QPainter>

namespace morvane::shell::qt {

AnimationView::AnimationView(QWidget* parent) : QWidget(parent) {
    setObjectName("FlashPlayerControl1");
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool AnimationView::Play(const QString& file) {
    Stop();
    auto* movie = new QMovie(file, QByteArray(), this);
    if (!movie->isValid() || !movie->jumpToFrame(0)) {
        delete movie;
        update();
        return false;
    }
    movie_ = movie;
    file_ = file;
    connect(movie_, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
    // Loops for ever, whatever the file says about repeating.
    connect(movie_, &QMovie::finished, movie_, &QMovie::start);
    movie_->start();
    update();
    return true;
}

void AnimationView::Stop() {
    if (!movie_)
        return;
    movie_->stop();
    // Deletion waits for the event loop, so Stop may run while this movie is still delivering a
    // signal.
    movie_->deleteLater();
    movie_ = nullptr;
    file_.clear();
}

bool AnimationView::Playing() const {
    return movie_ && movie_->state() == QMovie::Running;
}

void AnimationView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!movie_)
        return;
    const QPixmap frame = movie_->currentPixmap();
    if (frame.isNull())
        return;
    QSize size = frame.deviceIndependentSize().toSize();
    // Frames are only shrunk, never enlarged. For example, a 400 x 100 frame in a 344 x 116 view
    // becomes 344 x 86 and is drawn at (0, 15).
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, frame);
}

} // namespace morvane::shell::qt
