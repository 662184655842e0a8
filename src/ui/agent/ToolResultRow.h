#pragma once

#include <QFrame>

#include <string>

class QToolButton;

namespace tavlen {

class WrappingTextLabel;

// A tool's result, folded under "ツール実行完了" until the user opens it; opened it shows at
// most 50 lines and 150 points of the result. Whether it is open belongs to the row.
class ToolResultRow : public QFrame {
public:
    explicit ToolResultRow(const std::string& content, QWidget* parent = nullptr);

    QToolButton* disclosure() const { return disclosure_; }
    WrappingTextLabel* resultText() const { return text_; }

private:
    QToolButton* disclosure_ = nullptr;
    WrappingTextLabel* text_ = nullptr;
};

}  // namespace tavlen
