#include "ui/QtExecutor.h"

#include <QMetaObject>

#include <cstdio>
#include <exception>

namespace tavlen {

QtExecutor::QtExecutor(QObject* context) : context_(context) {}

void QtExecutor::post(Job job) {
    // Once the loop's context is gone the application is quitting: the job is dropped.
    if (QObject* context = context_.data()) {
        // An exception must not unwind through the event loop, which would end the process.
        QMetaObject::invokeMethod(
            context,
            [job = std::move(job)] {
                try {
                    job();
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "tavlen: a main-thread job failed: %s\n", error.what());
                } catch (...) {
                    std::fprintf(stderr, "tavlen: a main-thread job failed\n");
                }
            },
            Qt::QueuedConnection);
    }
}

}  // namespace tavlen
