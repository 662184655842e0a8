/*
 * Provides the settings' folder panel on Qt: a modal, folders-only QFileDialog titled with the
 * caller's message. It returns the chosen folder through QFile's file-name encoding, or nothing on
 * cancel. Calls on the application's thread run the dialog directly; any other thread posts it
 * there and blocks until it closes.
 */
#include "ui/settings/QtFolderPanel.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QThread>

namespace tavlen {
namespace {

using Choice = std::optional<std::filesystem::path>;

Choice choose(const std::string& message) {
    QFileDialog dialog(nullptr, QString::fromStdString(message));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QByteArray bytes = QFile::encodeName(dialog.selectedFiles().first());
    return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

FolderPanel QtFolderPanel::panel() {
    return FolderPanel{[](const std::string& message) -> Choice {
        auto* app = QCoreApplication::instance();
        // Without an application the panel answers no choice, not an error.
        if (!app) return std::nullopt;
        if (QThread::currentThread() == app->thread()) return choose(message);
        Choice answer;
        QMetaObject::invokeMethod(
            app, [&] { answer = choose(message); }, Qt::BlockingQueuedConnection);
        return answer;
    }};
}

}  // namespace tavlen
