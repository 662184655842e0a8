/*
 * Checks that a scroll area's content stays inside the viewport's width, looking at the content
 * itself, at each visible descendant's span, and at labels or buttons narrower than their size
 * hint. Each fault becomes one readable line that names the widget's class and up to 60 characters
 * of its text.
 */
#include "ui/ContentFit.h"

#include "ui/agent/WrappingButton.h"
#include "ui/app/ElidedLabel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>

namespace tavlen::testing {

std::vector<std::string> contentFaults(const QScrollArea& area, const QWidget& window) {
    std::vector<std::string> faults;
    QWidget* content = area.widget();
    // The limit is the viewport's width, not the area's, because the viewport leaves out the frame
    // and any shown scroll bar.
    const int contentWidth = area.viewport()->width();
    const auto name = [](const QWidget* widget) {
        auto* label = qobject_cast<const QLabel*>(widget);
        auto* button = qobject_cast<const QAbstractButton*>(widget);
        const QString text = label ? label->text() : button ? button->text() : widget->accessibleName();
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), text.left(60));
    };
    if (content->width() > contentWidth) {
        faults.push_back(
            QStringLiteral("the content is %1 wide in %2").arg(content->width()).arg(contentWidth).toStdString());
    }
    for (auto* widget : content->findChildren<QWidget*>()) {
        // Visibility is judged relative to the window, so widgets under a hidden ancestor are
        // skipped even if the window itself is not shown.
        if (!widget->isVisibleTo(&window)) continue;
        // QRect::right() is left + width - 1, so a 100-wide widget at 0 in a 100-wide viewport
        // spans 0 to 99 and passes.
        const QRect place(widget->mapTo(content, QPoint(0, 0)), widget->size());
        if (place.left() < 0 || place.right() > contentWidth) {
            faults.push_back(QStringLiteral("%1 stands at %2 to %3")
                                 .arg(name(widget))
                                 .arg(place.left())
                                 .arg(place.right())
                                 .toStdString());
        }
        auto* label = qobject_cast<QLabel*>(widget);
        // Word-wrapped labels, ElidedLabel and WrappingButton are exempt from the size-hint check.
        const bool fitsItsText = (label && !label->wordWrap() && !qobject_cast<ElidedLabel*>(widget)) ||
                                 (qobject_cast<QAbstractButton*>(widget) && !dynamic_cast<WrappingButton*>(widget));
        if (fitsItsText && widget->sizeHint().width() > widget->width()) {
            faults.push_back(QStringLiteral("%1 is cut off").arg(name(widget)).toStdString());
        }
    }
    return faults;
}

}  // namespace tavlen::testing
