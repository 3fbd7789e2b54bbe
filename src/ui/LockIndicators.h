#pragma once

#include "XcbLockKeys.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <functional>

class QLabel;

// The CAP, NUM and SCRL panes of the status bar, lit while their lock key is on. The states are
// read a few times a second; where they cannot be read the panes stay dimmed.
//
// Threading: user-interface thread only.
class LockIndicators : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<std::optional<LockKeyStates>()>;
    static constexpr int kPollMs = 250;

    // panes: CAP, NUM, SCRL. The reader is asked at once and then every kPollMs.
    LockIndicators(QObject* parent, std::array<QLabel*, 3> panes, Reader reader);

    void Update();

private:
    std::array<QLabel*, 3> panes_;
    Reader reader_;
    QTimer timer_;
};
