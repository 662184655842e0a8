/*
 * Supplies the note client's desktop hooks on Qt: a vault folder chooser, a note chooser that
 * accepts only Markdown files, and opening a URL with the desktop's handler. Both choosers go
 * through onApplicationThread. If the caller is already on the application's thread, the dialog
 * runs directly. Otherwise it is posted there with a blocking queued call, so a worker thread
 * still gets its answer synchronously. Paths cross between Qt and std::filesystem through QFile's
 * file-name encoding in both directions. hooks() bundles the three functions, and client() builds
 * the live note client on top of them.
 */
#include "ui/obsidian/QtObsidianDesktop.h"

#include "clients/ObsidianError.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <optional>

namespace tavlen {
namespace {

using Choice = std::optional<std::filesystem::path>;

// Runs a modal `dialog` on the application's thread and waits for the answer.
Choice onApplicationThread(const char* operation, const std::function<Choice()>& dialog) {
    auto* app = QCoreApplication::instance();
    // With no application object there is no dialog to show, so the operation fails with
    // ObsidianError::unavailable instead of returning no choice.
    if (!app) throw ObsidianError::unavailable(operation);
    // On the application's thread the dialog runs directly, because a blocking queued call to
    // one's own thread would wait forever.
    if (QThread::currentThread() == app->thread()) return dialog();
    Choice answer;
    // Blocks this thread until the application's event loop has run the dialog, which is why
    // `answer` can be captured by reference.
    QMetaObject::invokeMethod(
        app, [&] { answer = dialog(); }, Qt::BlockingQueuedConnection);
    return answer;
}

std::filesystem::path localPath(const QString& file) {
    // Uses QFile's file-name encoding, the inverse of qtPath's decodeName, so a chosen name
    // round-trips.
    const QByteArray bytes = QFile::encodeName(file);
    return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QString qtPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

Choice chooseFolder() {
    QFileDialog dialog(nullptr, QStringLiteral("Please select your Obsidian Vault"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Cancelling and an empty selection both give no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return localPath(dialog.selectedFiles().first());
}

Choice chooseNote(const std::filesystem::path& vault) {
    // The dialog opens in the vault folder.
    QFileDialog dialog(nullptr, QStringLiteral("Select a note to link to this task"), qtPath(vault));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Markdown (*.md)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString chosen = dialog.selectedFiles().first();
    // A typed name can get past the filter; only Markdown notes are linked.
    if (QFileInfo(chosen).suffix() != QStringLiteral("md")) return std::nullopt;
    return localPath(chosen);
}

void openUrl(const std::string& url) {
    // Strict parsing rejects malformed input; an invalid URL, or no application, opens nothing and
    // reports nothing.
    const QUrl parsed = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode);
    auto* app = QCoreApplication::instance();
    if (!parsed.isValid() || !app) return;
    // AutoConnection runs the open directly on the application's thread and queues it from any
    // other thread, without waiting for it.
    QMetaObject::invokeMethod(
        app, [parsed] { QDesktopServices::openUrl(parsed); }, Qt::AutoConnection);
}

}  // namespace

ObsidianDesktop QtObsidianDesktop::hooks() {
    return ObsidianDesktop{
        [] { return onApplicationThread("Choosing the vault folder", chooseFolder); },
        [](const std::filesystem::path& vault) {
            // The reference to `vault` stays valid because onApplicationThread returns only after
            // the dialog has run.
            return onApplicationThread("Choosing a note", [&] { return chooseNote(vault); });
        },
        openUrl,
    };
}

ObsidianClient QtObsidianDesktop::client() { return ObsidianClient::live(hooks()); }

}  // namespace tavlen
