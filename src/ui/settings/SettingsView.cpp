/*
 * Builds the settings screen and keeps it in step with a settings store. Each control sends a
 * change action to the store, and a store subscription redraws every control from the store's
 * state through showState. While showState runs, showing_ is true, and the handlers of the check
 * box, the text fields and the model list send nothing then, so a redraw is not echoed back as an
 * edit. The form is a scroll area of sections above a bottom bar holding the quit button. The
 * model list and the repository rows are rebuilt only when the data they show changes.
 */
#include "ui/settings/SettingsView.h"

#include "ui/NamedComboBox.h"
#include "ui/SegmentedPicker.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/app/ElidedLabel.h"
#include "ui/settings/Stepper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace tavlen {
namespace {

using F = SettingsFeature;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Text in `color`; without one, in the colour of the theme.
void colour(QWidget* widget, const QColor& color = QColor()) {
    // An invalid colour resets the palette to the default, so the theme's text colour returns
    // after a vault or status colour was set.
    if (!color.isValid()) {
        widget->setPalette(QPalette());
        return;
    }
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The last component of a path, also of one that ends in "/".
QString lastComponent(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Trailing slashes go first because filename() of "a/b/" is empty; "/repo/" becomes "/repo"
    // and gives "repo", and the size check leaves a lone "/" alone.
    return QString::fromStdString(std::filesystem::path(path).filename().string());
}

QLabel* text(const QString& content, Theme::TextStyle style) {
    auto* label = new QLabel(content);
    label->setFont(Theme::font(style));
    // Plain text, so names and paths are never read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit* field(const QString& name, bool caption) {
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(name);
    // The placeholder doubles as the accessible name, since the fields have no separate label.
    edit->setAccessibleName(name);
    if (caption) edit->setFont(Theme::font(Theme::TextStyle::caption));
    return edit;
}

// Sets what the user did not type: never while the text is the same, so the cursor stays.
void showText(QLineEdit* edit, const std::string& value) {
    const QString shown = qt(value);
    if (edit->text() != shown) edit->setText(shown);
}

QIcon symbol(const char* name, const QColor& color, int size = 14) {
    return QIcon(Symbols::pixmap(QString::fromUtf8(name), size, color, 2.0));
}

// Adds a headline and a framed panel to `form` and returns the panel's layout, which the caller
// fills with the section's rows.
QVBoxLayout* section(QVBoxLayout* form, const QString& title) {
    auto* header = text(title, Theme::TextStyle::headline);
    header->setAccessibleName(title);
    form->addSpacing(10);
    form->addWidget(header);
    auto* box = new QFrame;
    box->setFrameShape(QFrame::StyledPanel);
    box->setAccessibleName(title);
    auto* content = new QVBoxLayout(box);
    content->setContentsMargins(10, 8, 10, 8);
    content->setSpacing(6);
    form->addWidget(box);
    return content;
}

template <class E, std::size_t N>
int indexOf(const std::array<E, N>& all, E value) {
    // Index of `value` in `all`; a value not in the array gives N, one past the last index.
    return static_cast<int>(std::find(all.begin(), all.end(), value) - all.begin());
}

}  // namespace

SettingsView::SettingsView(Store store, QWidget* parent) : QWidget(parent), store_(std::move(store)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setAccessibleName(QStringLiteral("Settings"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Only vertical scrolling: with a resizable widget the form follows the viewport's width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildForm());
    layout->addWidget(scroll, 1);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    layout->addWidget(buildBottomBar());

    // Shows the current state once before subscribing; from then on each store change calls
    // showState again, through the handle kept in watching_.
    showState();
    watching_ = store_.subscribe([this] { showState(); });
}

QWidget* SettingsView::buildForm() {
    auto* page = new QWidget;
    auto* form = new QVBoxLayout(page);
    form->setContentsMargins(14, 4, 14, 14);
    form->setSpacing(4);

    auto* appearance = section(form, QStringLiteral("Appearance"));
    QStringList themes;
    for (const auto theme : allAppThemes) themes << qt(RawText<AppTheme>::raw(theme));
    // The entries follow the order of allAppThemes, so a chosen index maps straight back with
    // allAppThemes.at(index).
    themePicker_ = new SegmentedPicker(QStringLiteral("Theme"), themes);
    connect(themePicker_, &SegmentedPicker::chosen, this,
            [this](int index) { store_.send(F::AppThemeChanged{allAppThemes.at(static_cast<std::size_t>(index))}); });
    auto* themeRow = new QHBoxLayout;
    themeRow->addWidget(text(QStringLiteral("Theme"), Theme::TextStyle::body));
    themeRow->addWidget(themePicker_, 1);
    appearance->addLayout(themeRow);

    auto* durations = section(form, QStringLiteral("Timer Durations (minutes)"));
    focus_ = new Stepper([](std::int64_t n) { return QStringLiteral("Focus: %1 min").arg(n); }, 1, 120, 1);
    shortBreak_ = new Stepper([](std::int64_t n) { return QStringLiteral("Short Break: %1 min").arg(n); }, 1, 60, 1);
    longBreak_ = new Stepper([](std::int64_t n) { return QStringLiteral("Long Break (%1m)").arg(n); }, 5, 60, 5);
    sendSteps<F::FocusDurationChanged>(focus_);
    sendSteps<F::ShortBreakDurationChanged>(shortBreak_);
    sendSteps<F::LongBreakDurationChanged>(longBreak_);
    for (auto* stepper : {focus_, shortBreak_, longBreak_}) durations->addWidget(stepper);
    autoStart_ = new QCheckBox(QStringLiteral("Auto-start Next Session"));
    connect(autoStart_, &QCheckBox::toggled, this, [this](bool on) {
        // Skipped while showState sets the box, which would otherwise send the stored value back
        // as a change.
        if (!showing_) store_.send(F::AutoStartNextSessionChanged{on});
    });
    durations->addWidget(autoStart_);

    auto* openAI = section(form, QStringLiteral("OpenAI Settings"));
    apiKey_ = field(QStringLiteral("API Key"), false);
    apiKey_->setEchoMode(QLineEdit::Password);
    // Masked, and input methods are told the text is sensitive and must not be predicted.
    apiKey_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    sendEdits<F::OpenAIApiKeyChanged>(apiKey_);
    openAI->addWidget(apiKey_);
    baseURL_ = field(QStringLiteral("Base URL"), true);
    sendEdits<F::OpenAIBaseURLChanged>(baseURL_);
    openAI->addWidget(baseURL_);
    auto* modelRow = new QHBoxLayout;
    model_ = field(QStringLiteral("Model"), false);
    sendEdits<F::OpenAIModelChanged>(model_);
    modelPicker_ = new NamedComboBox(QStringLiteral("Model list"));
    // Kept narrow beside the model field; its entries show in the popup.
    modelPicker_->setFixedWidth(20);
    modelPicker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Keys and screen readers change the entry as well as the popup list does.
    connect(modelPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // clear() during a rebuild reports index -1. The entry's data, not its text, is sent, so
        // choosing "Select manually" sends the model that was current when the list was built.
        if (showing_ || index < 0) return;
        store_.send(F::OpenAIModelChanged{modelPicker_->itemData(index).toString().toStdString()});
    });
    loadModels_ = new QToolButton;
    loadModels_->setIcon(symbol("arrow.clockwise", Theme::blue()));
    loadModels_->setAccessibleName(QStringLiteral("Load models"));
    loadModels_->setToolTip(loadModels_->accessibleName());
    loadModels_->setAutoRaise(true);
    loadModels_->setFocusPolicy(Qt::StrongFocus);
    connect(loadModels_, &QToolButton::clicked, this, [this] { store_.send(F::LoadModelsTapped{}); });
    modelRow->addWidget(model_, 1);
    modelRow->addWidget(modelPicker_);
    modelRow->addWidget(loadModels_);
    openAI->addLayout(modelRow);

    auto* backend = section(form, QStringLiteral("AI Backend"));
    QStringList backends;
    for (const auto b : allAIBackends) backends << qt(displayName(b));
    backendPicker_ = new SegmentedPicker(QStringLiteral("Backend"), backends);
    connect(backendPicker_, &SegmentedPicker::chosen, this,
            [this](int index) { store_.send(F::AIBackendChanged{allAIBackends.at(static_cast<std::size_t>(index))}); });
    backend->addWidget(backendPicker_);
    // Groups the server command, the arguments and the connection status, so showState can hide
    // them all unless the backend is MCP.
    serverFields_ = new QWidget;
    auto* server = new QVBoxLayout(serverFields_);
    server->setContentsMargins(0, 0, 0, 0);
    serverCommand_ = field(QStringLiteral("Server Command"), true);
    sendEdits<F::MCPServerCommandChanged>(serverCommand_);
    serverArguments_ = field(QStringLiteral("Arguments"), true);
    sendEdits<F::MCPServerArgsChanged>(serverArguments_);
    server->addWidget(serverCommand_);
    server->addWidget(serverArguments_);
    auto* statusRow = new QHBoxLayout;
    testConnection_ = new QPushButton(QStringLiteral("Test Connection"));
    Theme::styleButton(*testConnection_, Theme::ButtonStyle::bordered, Theme::ControlSize::small);
    connect(testConnection_, &QPushButton::clicked, this, [this] { store_.send(F::TestMCPConnection{}); });
    connecting_ = new QProgressBar;
    // A range of 0 to 0 makes the bar an indeterminate busy indicator.
    connecting_->setRange(0, 0);
    connecting_->setFixedSize(40, 8);
    connecting_->setTextVisible(false);
    connecting_->setAccessibleName(QStringLiteral("Connecting"));
    statusIcon_ = new QLabel;
    // An error of any length stays on one line inside the form.
    statusText_ = new ElidedLabel;
    statusText_->setFont(Theme::font(Theme::TextStyle::caption));
    statusRow->addWidget(testConnection_);
    statusRow->addWidget(connecting_);
    statusRow->addWidget(statusIcon_);
    statusRow->addWidget(statusText_, 1);
    server->addLayout(statusRow);
    backend->addWidget(serverFields_);

    auto* obsidian = section(form, QStringLiteral("Obsidian Integration"));
    auto* vaultRow = new QHBoxLayout;
    vaultRow->setSpacing(10);
    vault_ = new ElidedLabel;
    // Long vault paths are cut in the middle, so both the start and the folder name stay visible.
    vault_->setElideMode(Qt::ElideMiddle);
    pickVault_ = new QPushButton(QStringLiteral("Pick Vault"));
    connect(pickVault_, &QPushButton::clicked, this, [this] { store_.send(F::SelectVaultTapped{}); });
    vaultRow->addWidget(vault_, 1);
    vaultRow->addWidget(pickVault_);
    obsidian->addLayout(vaultRow);

    auto* git = section(form, QStringLiteral("Git Repositories"));
    repositoryRows_ = new QVBoxLayout;
    repositoryRows_->setSpacing(4);
    git->addLayout(repositoryRows_);
    noRepositories_ = text(QStringLiteral("No repositories configured"), Theme::TextStyle::caption);
    colour(noRepositories_, Theme::secondaryText());
    git->addWidget(noRepositories_);
    addRepository_ = new QPushButton(symbol("plus", Theme::blue()), QStringLiteral("Add Repository"));
    addRepository_->setFlat(true);
    connect(addRepository_, &QPushButton::clicked, this, [this] { store_.send(F::SelectGitRepoTapped{}); });
    git->addWidget(addRepository_, 0, Qt::AlignLeft);

    form->addStretch(1);
    return page;
}

QWidget* SettingsView::buildBottomBar() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 12, 12, 12);
    quit_ = new QPushButton(symbol("power", Theme::red()), QStringLiteral("Quit tavlen"));
    Theme::styleButton(*quit_, Theme::ButtonStyle::bordered, Theme::ControlSize::small, Theme::red());
    // The view only emits quitRequested; whoever listens decides what quitting does.
    connect(quit_, &QPushButton::clicked, this, &SettingsView::quitRequested);
    row->addWidget(quit_);
    row->addStretch(1);
    return bar;
}

template <class Changed>
void SettingsView::sendEdits(QLineEdit* edit) {
    // Dictation and screen readers set the whole text without typing it.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // textChanged also fires on setText, so this check keeps showText's updates from being
        // sent back to the store.
        if (!showing_) store_.send(Changed{text.toStdString()});
    });
}

template <class Changed>
void SettingsView::sendSteps(Stepper* stepper) {
    // Steppers send every step as it comes, without a showing_ check.
    connect(stepper, &Stepper::stepped, this, [this](std::int64_t minutes) { store_.send(Changed{minutes}); });
}

void SettingsView::showState() {
    // Sets showing_ for the whole method and restores its earlier value on every return.
    const QScopedValueRollback showing(showing_, true);
    const auto& state = store_.state();
    themePicker_->setCurrentIndex(indexOf(allAppThemes, state.appTheme.get()));
    focus_->setValue(state.focusDurationMin.get());
    shortBreak_->setValue(state.shortBreakDurationMin.get());
    longBreak_->setValue(state.longBreakDurationMin.get());
    autoStart_->setChecked(state.autoStartNextSession.get());
    showText(apiKey_, state.openAIApiKey.get());
    showText(baseURL_, state.openAIBaseURL.get());
    showText(model_, state.openaiModel.get());
    showModels(state);
    const auto backend = state.aiBackend.get();
    backendPicker_->setCurrentIndex(indexOf(allAIBackends, backend));
    // The server fields appear only for the MCP backend; the text fields are still updated while
    // hidden.
    serverFields_->setVisible(backend == AIBackend::mcp);
    showText(serverCommand_, state.mcpServerCommand.get());
    showText(serverArguments_, state.mcpServerArgs.get());
    showConnectionStatus(state.mcpConnectionStatus, state.mcpAvailableTools.size());
    const auto vault = state.obsidianVaultPath.get();
    vault_->setFullText(vault.empty() ? QStringLiteral("No Vault Selected") : qt(vault));
    // The placeholder text uses the secondary colour, and a real path uses the theme's colour.
    colour(vault_, vault.empty() ? Theme::secondaryText() : QColor());
    showRepositories(state.gitRepoPaths());
}

void SettingsView::showModels(const SettingsFeature::State& state) {
    const auto model = state.openaiModel.get();
    // Rebuilds only when the list or the model changed; an empty picker means it was never built,
    // so the first call builds it.
    if (state.availableModels == shownModels_ && model == shownModel_ && modelPicker_->count() > 0) return;
    shownModels_ = state.availableModels;
    shownModel_ = model;
    modelPicker_->clear();
    // The first entry keeps the model as it is, for a model typed by hand.
    modelPicker_->addItem(QStringLiteral("Select manually"), qt(model));
    for (const auto& name : shownModels_) modelPicker_->addItem(qt(name), qt(name));
    const auto listed = std::find(shownModels_.begin(), shownModels_.end(), model);
    // For models {"a", "b"} and model "b", the index is 1 + 1 = 2, skipping entry 0; a model not
    // in the list selects entry 0, which holds that model. This runs inside showState, so the
    // index changes from clear and from here send nothing.
    modelPicker_->setCurrentIndex(listed == shownModels_.end() ? 0 : 1 + static_cast<int>(listed - shownModels_.begin()));
}

void SettingsView::showConnectionStatus(const MCPConnectionStatus& status, std::size_t toolCount) {
    using Kind = MCPConnectionStatus::Kind;
    connecting_->setVisible(status.kind == Kind::connecting);
    // The busy bar shows only while connecting, and the icon only when connected or failed;
    // disconnected keeps the secondary colour.
    statusIcon_->setVisible(status.kind == Kind::connected || status.kind == Kind::error);
    QColor color = Theme::secondaryText();
    QString line;
    switch (status.kind) {
        case Kind::disconnected:
            line = QStringLiteral("Disconnected");
            break;
        case Kind::connecting:
            line = QStringLiteral("Connecting...");
            color = Theme::orange();
            break;
        case Kind::connected:
            line = QStringLiteral("Connected (%1 tools)").arg(toolCount);
            color = Theme::green();
            statusIcon_->setPixmap(Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), 14, color, 2.0));
            break;
        case Kind::error:
            line = qt(status.errorText);
            // Line breaks in the error become spaces before the label shortens it.
            line.replace(QLatin1Char('\n'), QLatin1Char(' '));
            color = Theme::red();
            statusIcon_->setPixmap(Symbols::pixmap(QStringLiteral("xmark.circle.fill"), 14, color, 2.0));
            break;
    }
    statusText_->setFullText(line);
    colour(statusText_, color);
}

void SettingsView::showRepositories(const std::vector<std::string>& paths) {
    // repositoriesShown_ makes the first call build even when paths equals the initially empty
    // shownRepositories_.
    if (repositoriesShown_ && paths == shownRepositories_) return;
    repositoriesShown_ = true;
    shownRepositories_ = paths;
    // deleteLater lets a click on a row's own remove button finish handling before that button and
    // its row are destroyed.
    for (auto* row : rowWidgets_) row->deleteLater();
    rowWidgets_.clear();
    removeButtons_.clear();
    for (const auto& path : paths) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = new ElidedLabel;
        name->setFont(Theme::font(Theme::TextStyle::caption));
        name->setFullText(lastComponent(path));
        texts->addWidget(name);
        auto* full = new ElidedLabel;
        full->setElideMode(Qt::ElideMiddle);
        full->setFont(Theme::font(Theme::TextStyle::caption2));
        full->setFullText(qt(path));
        colour(full, Theme::secondaryText());
        texts->addWidget(full);
        line->addLayout(texts, 1);
        auto* remove = new QToolButton;
        remove->setIcon(symbol("trash", Theme::red(), 12));
        remove->setAutoRaise(true);
        remove->setFocusPolicy(Qt::StrongFocus);
        remove->setAccessibleName(QStringLiteral("Remove ") + qt(path));
        remove->setToolTip(remove->accessibleName());
        // The path is captured by value, so each button removes the path it shows even after the
        // shown list changes.
        connect(remove, &QToolButton::clicked, this, [this, path] { store_.send(F::RemoveGitRepo{path}); });
        line->addWidget(remove);
        repositoryRows_->addWidget(row);
        rowWidgets_.push_back(row);
        removeButtons_.push_back(remove);
    }
    // The empty-list caption shows exactly when there are no rows.
    noRepositories_->setVisible(paths.empty());
}

}  // namespace tavlen
