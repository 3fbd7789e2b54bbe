#include "ResponsiveWait.h"

#include <QEventLoop>

#include <thread>

int RunWhileResponsive(const std::function<int()>& work)
{
    QEventLoop loop;
    int result = 0;
    std::thread worker([&] {
        result = work();
        // Delivered by the loop below; discarded with the loop if it has ended by then.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return result;
}
