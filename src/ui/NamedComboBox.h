#pragma once

#include <QComboBox>

namespace tavlen {

// A combo box that screen readers know by its accessible name, with the current entry as
// its value. Qt's own reading on Linux gives the current entry as the name as well, so a
// picker of models was read as "gpt-4.1" rather than as what it picks.
class NamedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit NamedComboBox(const QString& accessibleName, QWidget* parent = nullptr);
};

}  // namespace tavlen
