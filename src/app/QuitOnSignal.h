#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into an orderly close of the main window, so that a desktop
// session ending or a Ctrl+C still stops the workers and writes the settings. The signal handler
// only writes one byte to a socket pair; the user-interface thread does the rest.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

private:
    static void OnSignal(int signalNumber);
    void OnReadable();

    QSocketNotifier* notifier_ = nullptr;
};
