#include "ui/QuitOnSignals.h"

#include "base/TerminationSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>

namespace tavlen {
namespace {

// The write end for the handler: all it may do is write a byte. Never closed, since the
// handler stays installed for the life of the process.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

}  // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        // No way to take them in order: they end the process as they would by default.
        TerminationSignals::unblock();
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [] {
        char buffer[16];
        while (::read(signalPipe[1], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : TerminationSignals::numbers) ::sigaction(signal, &action, nullptr);
    // Blocked since the start of `main`; one that came meanwhile is handled now, and quits
    // the application as soon as its event loop runs.
    TerminationSignals::unblock();
}

QuitOnSignals::~QuitOnSignals() {
    // Blocked again rather than given back their default action, so that another one does
    // not cut the rest of the quit short; threads that have them unblocked still find the
    // handler, whose pipe stays open.
    TerminationSignals::block();
}

}  // namespace tavlen
