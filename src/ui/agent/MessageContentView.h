#pragma once

#include <QWidget>

#include <cstddef>
#include <string>

class QToolButton;

namespace tavlen {

class ChatRowHandler;
class MessageTextBlock;

// A message text with, for a long assistant answer, the button that opens and folds it.
class MessageContentView : public QWidget {
public:
    MessageContentView(std::string content, std::size_t index, const std::string& role, ChatRowHandler& handler,
                       QWidget* parent = nullptr);

    void setExpanded(bool expanded);

    MessageTextBlock* textBlock() const { return block_; }
    // None for a text that is shown whole.
    QToolButton* foldButton() const { return fold_; }

private:
    std::string content_;
    bool isLong_ = false;
    bool expanded_ = false;
    MessageTextBlock* block_ = nullptr;
    QToolButton* fold_ = nullptr;
};

}  // namespace tavlen
