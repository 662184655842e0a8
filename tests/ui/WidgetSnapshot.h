#pragma once

#include <QString>

class QWidget;

namespace tavlen::testing {

// Renders `widget` (at its current size, laid out and polished) to
// <build folder>/ui-snapshots/<name>.png, so that a person can look at the views.
// Returns the file's path.
QString saveSnapshot(QWidget& widget, const QString& name);

}  // namespace tavlen::testing
