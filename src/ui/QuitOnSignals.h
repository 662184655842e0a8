#pragma once

#include <QObject>

class QSocketNotifier;

namespace tavlen {

// Turns SIGTERM, SIGINT and SIGHUP (a logout, a Ctrl-C) into an orderly quit of the
// application, so that pending writes are flushed as on the tray's Quit.
class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tavlen
