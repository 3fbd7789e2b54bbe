#pragma once

#include "IUiThreadServices.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <functional>
#include <string>

// The window's side of a capture object in the benchmarks: graph events are queued to the
// user-interface thread, as the player's session worker takes them off the streaming thread. Run
// where they are posted, a stream's error arriving while its graph is torn down would wait for
// the teardown that waits for it. Messages go to standard error.
class QueuedUiThread : public IUiThreadServices {
public:
    void PostToUiThread(std::function<void()> work) override
    {
        QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
    }
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
};
