#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tavlen {

// Asks for a short progress memo on the task that loses the focus. The memo text belongs
// to the caller: the dialog starts from it and reports every change; it sends nothing.
class TaskSwitchMemoView : public QWidget {
public:
    TaskSwitchMemoView(const std::string& previousTaskTitle, const std::string& memoText,
                       std::function<void(std::string)> onMemoTextChanged, std::function<void()> onConfirm,
                       std::function<void()> onCancel, QWidget* parent = nullptr);

    void setPreviousTaskTitle(const std::string& title);
    void setMemoText(const std::string& text);

    QLabel* previousTaskLine() const { return previousTaskLine_; }
    QPlainTextEdit* memoEditor() const { return memo_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* previousTaskLine_;
    QPlainTextEdit* memo_;
    QPushButton* cancel_;
    QPushButton* confirm_;
    std::function<void(std::string)> onMemoTextChanged_;
    std::function<void()> onConfirm_;
    std::function<void()> onCancel_;
    bool settingText_ = false;
};

}  // namespace tavlen
