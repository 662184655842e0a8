#pragma once

#include <QTextEdit>

namespace tavlen {

// A read-only plain text that can be selected and copied, as high as its wrapped lines
// but never more than `maximumLines` of them: the rest scrolls, so that a long text
// cannot take the room of what stands around it. A word longer than the line breaks
// anywhere. Screen readers read the text as its name.
class BoundedTextView : public QTextEdit {
public:
    explicit BoundedTextView(int maximumLines, QWidget* parent = nullptr);

    void setShownText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int shownHeight() const;

    int maximumLines_;
};

}  // namespace tavlen
