#include "base/Preferences.h"
#include "clients/ObsidianError.h"
#include "support/TempDir.h"
#include "ui/obsidian/QtObsidianDesktop.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavlen {
namespace {

namespace fs = std::filesystem;

// Takes the URLs that QDesktopServices hands to the "obsidian" scheme.
class UrlReceiver : public QObject {
    Q_OBJECT

public:
    std::vector<std::string> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url.toEncoded().toStdString()); }
};

QString qtPath(const fs::path& path) { return QString::fromStdString(path.string()); }

// Answers the next file dialog from inside its modal loop, as a user would: finds the
// dialog once it is shown, runs the test's checks on it, then cancels, types a name, or
// waits until the dialog lists the chosen entry and selects it the way a click does.
// Whatever goes wrong, the dialog is closed by the deadline: a failed check fails the
// test, never leaves a modal loop running, and never ends the process.
class DialogAnswer {
public:
    using Checks = std::function<void(QFileDialog&)>;
    static constexpr std::chrono::seconds deadline{30};

    static std::unique_ptr<DialogAnswer> choosing(const fs::path& entry, Checks checks = {}) {
        return std::unique_ptr<DialogAnswer>(new DialogAnswer(Kind::choose, entry, std::move(checks)));
    }
    static std::unique_ptr<DialogAnswer> typing(const std::string& name) {
        return std::unique_ptr<DialogAnswer>(new DialogAnswer(Kind::type, name, {}));
    }
    static std::unique_ptr<DialogAnswer> cancelling() {
        return std::unique_ptr<DialogAnswer>(new DialogAnswer(Kind::cancel, {}, {}));
    }

    ~DialogAnswer() {
        QObject::disconnect(listed_);
        if (!closed_) ADD_FAILURE() << "no file dialog was shown";
    }

private:
    enum class Kind { choose, type, cancel };

    DialogAnswer(Kind kind, fs::path entry, Checks checks)
        : kind_(kind), entry_(std::move(entry)), checks_(std::move(checks)) {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] { lookForDialog(); });
        poll_.start();
        giveUp_.setSingleShot(true);
        QObject::connect(&giveUp_, &QTimer::timeout, [this] { close("the dialog never listed " + entry_.string()); });
        giveUp_.start(deadline);
    }

    void lookForDialog() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll_.stop();
        dialog_ = dialog;
        if (checks_) checks_(*dialog);
        switch (kind_) {
        case Kind::cancel:
            return close({});
        case Kind::type:
            // What the user types goes to the name field, whatever the dialog lists.
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) {
                name->setText(qtPath(entry_));
                static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, which checks the name
            }
            return close("the dialog did not take the typed name " + entry_.string());
        case Kind::choose: {
            auto* model = dialog->findChild<QFileSystemModel*>();
            if (!model) return close("the dialog has no file system model");
            // Its model lists folders on a thread of its own; the entry is chosen once listed.
            listed_ = QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog, [this] { chooseIfListed(); });
            dialog->setDirectory(qtPath(entry_.parent_path()));
            return chooseIfListed();
        }
        }
    }

    void chooseIfListed() {
        if (closed_ || !dialog_) return;
        auto* model = dialog_->findChild<QFileSystemModel*>();
        auto* view = dialog_->findChild<QListView*>("listView");
        if (!model || !view) return close("the dialog has no list of files");
        const QModelIndex folder = model->index(qtPath(entry_.parent_path()));
        const QString name = qtPath(entry_.filename());
        for (int row = 0; row < model->rowCount(folder); ++row) {
            const QModelIndex item = model->index(row, 0, folder);
            if (model->fileName(item) != name) continue;
            view->selectionModel()->select(item, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            static_cast<QDialog*>(dialog_.data())->accept();
            return close("the dialog did not take " + entry_.string());
        }
    }

    // Rejects the dialog if it is still open; `failure` says why it should not be.
    void close(const std::string& failure) {
        if (closed_) return;
        closed_ = true;
        poll_.stop();
        giveUp_.stop();
        if (!dialog_) {
            ADD_FAILURE() << "no file dialog was shown";
        } else if (dialog_->isVisible()) {
            if (!failure.empty()) ADD_FAILURE() << failure;
            dialog_->reject();
        }
    }

    Kind kind_;
    fs::path entry_;
    Checks checks_;
    QTimer poll_;
    QTimer giveUp_;
    QPointer<QFileDialog> dialog_;
    QMetaObject::Connection listed_;
    bool closed_ = false;
};

std::optional<ObsidianError::Code> failure(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const ObsidianError& error) {
        return error.code();
    }
    return std::nullopt;
}

TEST(QtObsidianDesktopTest, OpeningANoteHandsItsEncodedUrlToTheSchemesHandler) {
    UrlReceiver receiver;
    QDesktopServices::setUrlHandler("obsidian", &receiver, "open");
    const auto client = QtObsidianDesktop::client();
    client.openNote("R&D");
    client.openNote("Projects/My Note.md");
    client.openNote("a=b+c#d?e");
    client.openNote("\u65E5\u8A18/2024-05-01.md");
    // From an effect's thread the request is carried to the application's thread.
    std::thread worker([&] { client.openNote("from a worker"); });
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.urls.size() == 5; }, 30000));
    QDesktopServices::unsetUrlHandler("obsidian");
    EXPECT_EQ(receiver.urls, (std::vector<std::string>{
                                 "obsidian://open?file=R%26D",
                                 "obsidian://open?file=Projects/My%20Note.md",
                                 "obsidian://open?file=a%3Db%2Bc%23d%3Fe",
                                 "obsidian://open?file=%E6%97%A5%E8%A8%98/2024-05-01.md",
                                 "obsidian://open?file=from%20a%20worker",
                             }));
}

TEST(QtObsidianDesktopTest, TheNoteChooserAnswersAPathBelowTheVaultOrACancel) {
    testing::TempDir root;
    const auto vault = root / "Notes";
    root.write("Notes/Daily/2024-05-01.md", "x");
    root.write("Notes/plain.txt", "not a note");
    root.write("Notes Old/a.md", "sibling");
    const auto client = QtObsidianDesktop::client();
    {
        const auto answer = DialogAnswer::choosing(vault / "Daily/2024-05-01.md", [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Select a note to link to this task");
            EXPECT_EQ(dialog.directory().absolutePath().toStdString(), vault.string());
        });
        EXPECT_EQ(client.pickNote(vault), "Daily/2024-05-01.md");
    }
    {
        const auto answer = DialogAnswer::choosing(root / "Notes Old/a.md");
        EXPECT_EQ(failure([&] { client.pickNote(vault); }), ObsidianError::Code::cancelled);
    }
    {
        // A typed name gets past the filter; only Markdown notes are linked.
        const auto answer = DialogAnswer::typing("plain.txt");
        EXPECT_EQ(failure([&] { client.pickNote(vault); }), ObsidianError::Code::cancelled);
    }
    {
        const auto answer = DialogAnswer::cancelling();
        EXPECT_EQ(failure([&] { client.pickNote(vault); }), ObsidianError::Code::cancelled);
    }
    {
        // An effect's thread waits while the dialog runs on the application's thread.
        const auto answer = DialogAnswer::choosing(vault / "Daily/2024-05-01.md");
        std::atomic<bool> done = false;
        std::string picked;
        std::thread worker([&] {
            picked = client.pickNote(vault);
            done = true;
        });
        // Beyond the answer's deadline, by which the dialog is closed and the worker ends.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 3 * 1000 * DialogAnswer::deadline.count()));
        worker.join();
        EXPECT_EQ(picked, "Daily/2024-05-01.md");
    }
}

TEST(QtObsidianDesktopTest, TheVaultChooserKeepsTheChosenFolderAsTheBookmark) {
    testing::ScopedXdgHome home;
    testing::TempDir vaults;
    fs::create_directories(vaults / "First");
    fs::create_directories(vaults / "Second");
    const auto client = QtObsidianDesktop::client();
    const auto bookmark = [] { return Preferences::standard().value("obsidian_vault_bookmark"); };

    for (const auto* name : {"First", "Second"}) {
        const auto answer = DialogAnswer::choosing(vaults / name, [](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Please select your Obsidian Vault");
        });
        EXPECT_EQ(client.requestVaultAccess(), vaults / name);
        EXPECT_EQ(bookmark(), nlohmann::json((vaults / name).string()));
    }
    {
        const auto answer = DialogAnswer::cancelling();
        EXPECT_EQ(failure([&] { client.requestVaultAccess(); }), ObsidianError::Code::cancelled);
    }
    EXPECT_EQ(bookmark(), nlohmann::json((vaults / "Second").string()));
}

}  // namespace
}  // namespace tavlen

#include "QtObsidianDesktopTest.moc"
