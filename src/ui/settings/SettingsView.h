#pragma once

#include "base/ScopedStore.h"
#include "base/Subscription.h"
#include "features/settings/SettingsFeature.h"

#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tavlen {

class ElidedLabel;
class SegmentedPicker;
class Stepper;

// The settings form. Each control that edits a preference sends the preference's change
// when its state changes, whoever changed it (mouse, keys, a screen reader or dictation),
// but not while it shows the state: showing sends nothing. The buttons send the settings'
// actions; Quit asks the application to quit.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    using Store = ScopedStore<SettingsFeature::State, SettingsFeature::Action>;

    explicit SettingsView(Store store, QWidget* parent = nullptr);

    SegmentedPicker* themePicker() const { return themePicker_; }
    Stepper* focusStepper() const { return focus_; }
    Stepper* shortBreakStepper() const { return shortBreak_; }
    Stepper* longBreakStepper() const { return longBreak_; }
    QCheckBox* autoStartToggle() const { return autoStart_; }
    QLineEdit* apiKeyField() const { return apiKey_; }
    QLineEdit* baseURLField() const { return baseURL_; }
    QLineEdit* modelField() const { return model_; }
    QComboBox* modelPicker() const { return modelPicker_; }
    QToolButton* loadModelsButton() const { return loadModels_; }
    SegmentedPicker* backendPicker() const { return backendPicker_; }
    QWidget* serverFields() const { return serverFields_; }
    QLineEdit* serverCommandField() const { return serverCommand_; }
    QLineEdit* serverArgumentsField() const { return serverArguments_; }
    QPushButton* testConnectionButton() const { return testConnection_; }
    ElidedLabel* connectionStatusLabel() const { return statusText_; }
    ElidedLabel* vaultLabel() const { return vault_; }
    QPushButton* pickVaultButton() const { return pickVault_; }
    // One per listed repository, in list order.
    const std::vector<QToolButton*>& removeRepositoryButtons() const { return removeButtons_; }
    QLabel* noRepositoriesLabel() const { return noRepositories_; }
    QPushButton* addRepositoryButton() const { return addRepository_; }
    QPushButton* quitButton() const { return quit_; }

signals:
    void quitRequested();

private:
    QWidget* buildForm();
    QWidget* buildBottomBar();
    // Sends every change of the field's text as a `Changed`, but the ones it shows.
    template <class Changed>
    void sendEdits(QLineEdit* edit);
    // Sends every step the user takes as a `Changed`.
    template <class Changed>
    void sendSteps(Stepper* stepper);
    void showState();
    void showModels(const SettingsFeature::State& state);
    void showConnectionStatus(const MCPConnectionStatus& status, std::size_t toolCount);
    void showRepositories(const std::vector<std::string>& paths);

    Store store_;
    Subscription watching_;

    SegmentedPicker* themePicker_ = nullptr;
    Stepper* focus_ = nullptr;
    Stepper* shortBreak_ = nullptr;
    Stepper* longBreak_ = nullptr;
    QCheckBox* autoStart_ = nullptr;
    QLineEdit* apiKey_ = nullptr;
    QLineEdit* baseURL_ = nullptr;
    QLineEdit* model_ = nullptr;
    QComboBox* modelPicker_ = nullptr;
    QToolButton* loadModels_ = nullptr;
    SegmentedPicker* backendPicker_ = nullptr;
    QWidget* serverFields_ = nullptr;
    QLineEdit* serverCommand_ = nullptr;
    QLineEdit* serverArguments_ = nullptr;
    QPushButton* testConnection_ = nullptr;
    QProgressBar* connecting_ = nullptr;
    QLabel* statusIcon_ = nullptr;
    ElidedLabel* statusText_ = nullptr;
    ElidedLabel* vault_ = nullptr;
    QPushButton* pickVault_ = nullptr;
    QVBoxLayout* repositoryRows_ = nullptr;
    std::vector<QWidget*> rowWidgets_;
    std::vector<QToolButton*> removeButtons_;
    QLabel* noRepositories_ = nullptr;
    QPushButton* addRepository_ = nullptr;
    QPushButton* quit_ = nullptr;

    // While the controls show the state, so that their changes are not written back.
    bool showing_ = false;
    // What the controls show, so that an unrelated change rebuilds nothing.
    std::vector<std::string> shownModels_;
    std::string shownModel_;
    std::vector<std::string> shownRepositories_;
    bool repositoriesShown_ = false;
};

}  // namespace tavlen
