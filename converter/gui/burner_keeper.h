// The burner programs this window started: each runs on by itself. Ended
// ones are collected now and then; those still running when the keeper
// goes are handed to a holder that lasts until the process ends, so closing
// the converter never stops a burn.
#pragma once

#include <vector>

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include "platform/process/process.h"

namespace morvane::converter::gui {

class BurnerKeeper : public QObject {
    Q_OBJECT
public:
    explicit BurnerKeeper(QObject* parent = nullptr);
    ~BurnerKeeper() override;

    void Keep(process::Child child);
    // The burners still running, and their process ids.
    int Running();
    std::vector<pid_t> RunningIds();

private:
    void Collect();

    std::vector<process::Child> children_;
    QTimer collector_;
};

} // namespace morvane::converter::gui
