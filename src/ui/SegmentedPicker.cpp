/*
 * Builds a row of checkable buttons in an exclusive QButtonGroup, and each button's group id is
 * its position in the segment list. Every check of a button, however it came about, arrives
 * through the group's idToggled signal. It becomes chosen only while no setCurrentIndex call is
 * under way, because that call raises showing_ for its duration. Unchecks of the previously
 * checked button report nothing.
 */
#include "ui/SegmentedPicker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>

namespace tavlen {

SegmentedPicker::SegmentedPicker(const QString& label, const QStringList& segments, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    setAccessibleName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < segments.size(); ++i) {
        auto* button = new QPushButton(segments[i]);
        button->setCheckable(true);
        button->setAccessibleName(segments[i]);
        button->setAccessibleDescription(label);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setStyleSheet(QStringLiteral(
            "QPushButton { background: palette(button); color: palette(button-text); border: 1px solid palette(mid);"
            " padding: 3px 8px; }"
            "QPushButton:checked { background: palette(highlight); color: palette(highlighted-text); }"));
        group_->addButton(button, i);
        row->addWidget(button, 1);
    }
    group_->setExclusive(true);
    // A screen reader's toggle checks the segment without a click.
    connect(group_, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked && !showing_) emit chosen(index);
    });
}

void SegmentedPicker::setCurrentIndex(int index) {
    // The flag is restored on leaving even if nothing was checked; an index with no button changes
    // nothing.
    const QScopedValueRollback showing(showing_, true);
    if (auto* button = group_->button(index)) button->setChecked(true);
}

// This is -1 while no segment is checked, as before the first setCurrentIndex or click.
int SegmentedPicker::currentIndex() const { return group_->checkedId(); }

QPushButton* SegmentedPicker::segment(int index) const { return qobject_cast<QPushButton*>(group_->button(index)); }

}  // namespace tavlen
