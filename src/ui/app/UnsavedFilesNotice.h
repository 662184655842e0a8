#pragma once

#include "base/ScopedStore.h"
#include "base/Subscription.h"
#include "features/app/AppFeature.h"

#include <QFrame>

class QLabel;

namespace tavlen {

// Says, above the tabs, which files hold changes that could not be written and why, for
// as long as they do: the changes wait in memory and go to the file once it takes them,
// and the notice goes with that write. Hidden while every file is written.
class UnsavedFilesNotice : public QFrame {
public:
    explicit UnsavedFilesNotice(ScopedStore<AppFeature::State, AppFeature::Action> store, QWidget* parent = nullptr);

    QLabel* text() const { return text_; }

private:
    void render(const UnsavedFiles& unsaved);

    QLabel* text_ = nullptr;
    Subscription unsaved_;
};

}  // namespace tavlen
