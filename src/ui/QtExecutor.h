#pragma once

#include "base/Executor.h"

#include <QObject>
#include <QPointer>

namespace tavlen {

// Runs posted jobs on the Qt event loop of the thread that owns `context`.
class QtExecutor final : public Executor {
public:
    explicit QtExecutor(QObject* context);
    void post(Job job) override;

private:
    QPointer<QObject> context_;
};

}  // namespace tavlen
