#pragma once

#include "base/ScopedStore.h"
#include "base/Subscription.h"
#include "features/app/AppFeature.h"

#include <QWidget>

namespace tavlen {

class AgentView;
class SettingsView;
class TabsView;
class TimerTab;
class UnsavedFilesNotice;

// The popup's whole content, 400x600: the header, the notice of files not saved while
// there are any, and the five tabs, each over its part of the one store. Each time it is
// shown it starts the root's start-up work. The application's appearance follows the
// theme setting.
class AppView : public QWidget {
public:
    using Store = ScopedStore<AppFeature::State, AppFeature::Action>;
    static constexpr int width = 400;
    static constexpr int height = 600;

    explicit AppView(Store store, QWidget* parent = nullptr);

    TabsView* tabs() const { return tabs_; }
    TimerTab* timerTab() const { return timerTab_; }
    SettingsView* settingsView() const { return settingsView_; }
    AgentView* agentView() const { return agentView_; }
    UnsavedFilesNotice* unsavedFilesNotice() const { return unsavedFiles_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();

    Store store_;
    UnsavedFilesNotice* unsavedFiles_ = nullptr;
    TabsView* tabs_ = nullptr;
    TimerTab* timerTab_ = nullptr;
    SettingsView* settingsView_ = nullptr;
    AgentView* agentView_ = nullptr;
    Subscription theme_;
};

}  // namespace tavlen
