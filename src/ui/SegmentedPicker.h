#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QPushButton;

namespace tavlen {

// One choice of a few, shown side by side as joined buttons, one of them checked. Only
// the user's choice is reported, however the segment came to be checked (a click, Space,
// a screen reader's toggle); showing a choice reports nothing.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    // `label` names the picker for screen readers.
    SegmentedPicker(const QString& label, const QStringList& segments, QWidget* parent = nullptr);

    void setCurrentIndex(int index);
    int currentIndex() const;
    QPushButton* segment(int index) const;

signals:
    void chosen(int index);

private:
    QButtonGroup* group_;
    bool showing_ = false;
};

}  // namespace tavlen
