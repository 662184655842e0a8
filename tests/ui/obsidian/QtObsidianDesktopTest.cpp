#include "base/Preferences.h"
#include "clients/ObsidianError.h"
#include "support/TempDir.h"
#include "ui/obsidian/QtObsidianDesktop.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <functional>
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

// Answers the next file dialog once it is shown, from inside its own event loop.
void answerNextDialog(std::function<void(QFileDialog&)> answer) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        answer(*dialog);
    });
    poll->start();
}

void choose(QFileDialog& dialog, const fs::path& path) {
    dialog.selectFile(QString::fromStdString(path.string()));
    static_cast<QDialog&>(dialog).accept();  // QFileDialog::accept, which checks the choice
}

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
    root.write("Notes Old/a.md", "sibling");
    const auto client = QtObsidianDesktop::client();

    answerNextDialog([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Select a note to link to this task");
        EXPECT_EQ(dialog.directory().absolutePath().toStdString(), vault.string());
        choose(dialog, vault / "Daily/2024-05-01.md");
    });
    EXPECT_EQ(client.pickNote(vault), "Daily/2024-05-01.md");

    answerNextDialog([&](QFileDialog& dialog) { choose(dialog, root / "Notes Old/a.md"); });
    EXPECT_EQ(failure([&] { client.pickNote(vault); }), ObsidianError::Code::cancelled);

    answerNextDialog([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(failure([&] { client.pickNote(vault); }), ObsidianError::Code::cancelled);

    // An effect's thread waits while the dialog runs on the application's thread.
    std::atomic<bool> done = false;
    std::string picked;
    answerNextDialog([&](QFileDialog& dialog) { choose(dialog, vault / "Daily/2024-05-01.md"); });
    std::thread worker([&] {
        picked = client.pickNote(vault);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 30000));
    worker.join();
    EXPECT_EQ(picked, "Daily/2024-05-01.md");
}

TEST(QtObsidianDesktopTest, TheVaultChooserKeepsTheChosenFolderAsTheBookmark) {
    testing::ScopedXdgHome home;
    testing::TempDir vaults;
    fs::create_directories(vaults / "First");
    fs::create_directories(vaults / "Second");
    const auto client = QtObsidianDesktop::client();
    const auto bookmark = [] { return Preferences::standard().value("obsidian_vault_bookmark"); };

    for (const auto* name : {"First", "Second"}) {
        answerNextDialog([&](QFileDialog& dialog) { choose(dialog, vaults / name); });
        EXPECT_EQ(client.requestVaultAccess(), vaults / name);
        EXPECT_EQ(bookmark(), nlohmann::json((vaults / name).string()));
    }
    answerNextDialog([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(failure([&] { client.requestVaultAccess(); }), ObsidianError::Code::cancelled);
    EXPECT_EQ(bookmark(), nlohmann::json((vaults / "Second").string()));
}

}  // namespace
}  // namespace tavlen

#include "QtObsidianDesktopTest.moc"
