#include "ui/QtExecutor.h"

#include <QMetaObject>

namespace tavlen {

QtExecutor::QtExecutor(QObject* context) : context_(context) {}

void QtExecutor::post(Job job) {
    // Once the loop's context is gone the application is quitting: the job is dropped.
    if (QObject* context = context_.data()) {
        QMetaObject::invokeMethod(context, std::move(job), Qt::QueuedConnection);
    }
}

}  // namespace tavlen
