#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace tavlen {

class ChatRowHandler;

// The free-text answer to a choice prompt: a field, its send button and a button that
// closes the row. The text lives in the chat view, so every open row shows the same text.
class CustomAnswerRow : public QWidget {
public:
    CustomAnswerRow(ChatRowHandler& handler, QWidget* parent = nullptr);

    // `enabled` is false while a query is processing: an answer then would be ignored.
    void refresh(const QString& placeholder, const QString& text, bool enabled);

    QLineEdit* field() const { return field_; }
    QToolButton* sendButton() const { return send_; }
    QToolButton* cancelButton() const { return cancel_; }

private:
    void submit();
    void refreshSendButton();

    ChatRowHandler& handler_;
    QLineEdit* field_ = nullptr;
    QToolButton* send_ = nullptr;
    QToolButton* cancel_ = nullptr;
    bool enabled_ = true;
    // While the field shows the chat view's text, so that it is not taken for the user's.
    bool showing_ = false;
};

}  // namespace tavlen
