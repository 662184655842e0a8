/*
 * A banner above the tabs listing the files whose changes could not be written. It renders the
 * store's unsavedFiles once at construction and again on each change the observer reports, held in
 * unsaved_; the text comes from UnsavedFiles::text and visibility from whether any files are
 * listed.
 */
#include "ui/app/UnsavedFilesNotice.h"

#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tavlen {

UnsavedFilesNotice::UnsavedFilesNotice(ScopedStore<AppFeature::State, AppFeature::Action> store, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("unsavedFiles"));
    QColor tint = Theme::orange();
    tint.setAlphaF(0.15);
    // Orange at 15% opacity; the object-name selector keeps the background off the child labels.
    setStyleSheet(QStringLiteral("QFrame#unsavedFiles { background: %1; }").arg(Theme::css(tint)));
    setAccessibleName(QStringLiteral("保存されていない変更"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    auto* mark = new QLabel;
    mark->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 14, Theme::orange(), 2.0));
    mark->setFixedSize(14, 14);
    row->addWidget(mark, 0, Qt::AlignTop);
    text_ = new QLabel;
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setFont(Theme::font(Theme::TextStyle::caption));
    // Reachable by Tab, and its path can be copied.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setFocusPolicy(Qt::TabFocus);
    row->addWidget(text_, 1);
    // The current value is drawn before observing.
    render(*store.state().unsavedFiles.current());
    unsaved_ = store.observe([](const AppFeature::State& state) { return state.unsavedFiles.current(); },
                             [this](const Frozen<UnsavedFiles>& unsaved) { render(*unsaved); });
}

void UnsavedFilesNotice::render(const UnsavedFiles& unsaved) {
    const auto text = QString::fromStdString(unsaved.text());
    text_->setText(text);
    // Also set as the accessible name, so a screen reader reads the message itself.
    text_->setAccessibleName(text);
    // Hidden when the file list is empty, whatever text() returns.
    setVisible(!unsaved.files.empty());
}

}  // namespace tavlen
