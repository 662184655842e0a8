#include "ui/agent/WrappingButton.h"

#include "ui/agent/WrappingTextLabel.h"

#include <QFontMetrics>
#include <QStringList>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace tavlen {
namespace {
// A button's text is measured as the style draws it; the alignment leaves its height alone.
constexpr auto textFlags = Qt::AlignLeft | Qt::TextShowMnemonic;

// A button's text marks its shortcut with "&"; "&&" is drawn as "&".
QString withoutShortcut(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }
}  // namespace

WrappingButton::WrappingButton(const QString& label, QWidget* parent)
    : QPushButton(withoutShortcut(label), parent), label_(label) {}

QSize WrappingButton::chrome() const {
    return QPushButton::sizeHint() - fontMetrics().size(Qt::TextShowMnemonic, text());
}

int WrappingButton::textHeight(const QString& label, const QFont& font, int textWidth) {
    const QString shown = shownText(label, font, textWidth);
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, textWidth), 0), textFlags, shown).height();
}

QString WrappingButton::shownText(const QString& label, const QFont& font, int width) {
    const QString text = WrappingTextLabel::withLineSeparators(label);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        QString part = text.mid(line.textStart(), line.textLength());
        // The space or line break where the line was broken.
        while (!part.isEmpty() && part.back().isSpace()) part.chop(1);
        lines.push_back(part);
    }
    layout.endLayout();
    return withoutShortcut(lines.join(QLatin1Char('\n')));
}

void WrappingButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the lines broken here as they are.
    option.text = shownText(label_, font(), width() - chrome().width());
    painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace tavlen
