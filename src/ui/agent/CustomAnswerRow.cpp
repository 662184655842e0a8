/*
 * Shows the free-text answer row and reports each edit, submission and cancel to its
 * ChatRowHandler, which holds the text. refresh writes that text back into the field. The showing_
 * flag is set only during that write, and it makes textChanged skip the handler, so the view's own
 * text is not reported as an edit. Both the send button and submit require the row to be enabled
 * and the trimmed text to be non-empty.
 */
#include "ui/agent/CustomAnswerRow.h"

#include "ui/Theme.h"
#include "ui/agent/ChatInput.h"
#include "ui/agent/ChatRowHandler.h"
#include "ui/agent/ChatStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolButton>

namespace tavlen {

CustomAnswerRow::CustomAnswerRow(ChatRowHandler& handler, QWidget* parent) : QWidget(parent), handler_(handler) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    field_ = new QLineEdit;
    field_->setAccessibleName(QStringLiteral("Answer"));
    send_ = ChatStyle::symbolButton("paperplane.fill", QStringLiteral("Send answer"), ChatStyle::accent());
    cancel_ = ChatStyle::symbolButton("xmark.circle.fill", QStringLiteral("Close answer"), Theme::secondaryText());
    row->addWidget(field_, 1);
    row->addWidget(send_);
    row->addWidget(cancel_);

    // Dictation and screen readers set the whole text without typing it.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Text written by refresh is not echoed back to the handler; refresh updates the send
        // button itself.
        if (showing_) return;
        refreshSendButton();
        handler_.customAnswerEdited(text);
    });
    connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(send_, &QToolButton::clicked, this, [this] { submit(); });
    connect(cancel_, &QToolButton::clicked, this, [this] { handler_.customAnswerCancelled(); });
}

void CustomAnswerRow::refresh(const QString& placeholder, const QString& text, bool enabled) {
    field_->setPlaceholderText(placeholder);
    if (field_->text() != text) {
        // The rollback restores showing_ when the scope ends, so edits the user makes later are
        // reported again.
        const QScopedValueRollback showing(showing_, true);
        field_->setText(text);
    }
    enabled_ = enabled;
    field_->setEnabled(enabled);
    cancel_->setEnabled(enabled);
    refreshSendButton();
}

void CustomAnswerRow::refreshSendButton() { send_->setEnabled(enabled_ && !ChatInput::isBlank(field_->text())); }

void CustomAnswerRow::submit() {
    // The check repeats the button's condition because Return in the field does not go through the
    // disabled send button.
    if (!enabled_ || ChatInput::isBlank(field_->text())) return;
    handler_.customAnswerSubmitted();
}

}  // namespace tavlen
