#pragma once

#include "model/SessionRecord.h"
#include "ui/calendar/SessionBlockLayout.h"

#include <QColor>
#include <QWidget>

#include <string_view>

namespace tavlen {

// One session on the week timeline: a rounded block in its colour with the title, the
// minutes and, on tall blocks, the number of activities; the hover text lists the first
// activities. It takes the keyboard focus, so that the sessions can be read one by one;
// its accessible description tells its day (`dayText`) and times before the hover text.
class SessionBlockView : public QWidget {
public:
    SessionBlockView(const SessionRecord& record, std::string_view dayText, Date now, const DayWallTimes& wallTimes,
                     QWidget* parent = nullptr);

    static QColor color(SessionBlockLayout::Color color);

    const QString& title() const { return title_; }
    const QString& minutesText() const { return minutes_; }
    // Empty when the block shows no activity line.
    const QString& activityText() const { return activities_; }
    QColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString minutes_;
    QString activities_;
    QColor fill_;
};

}  // namespace tavlen
