#pragma once

#include <string>
#include <vector>

class QScrollArea;
class QWidget;

namespace tavlen::testing {

// What does not fit in a scroll area's width, one line each: a widget shown in `window`
// that leaves the content's width, and a one-line label or a button narrower than its
// text (a label that elides on purpose and a button that wraps its text are left out).
// Empty when everything fits.
std::vector<std::string> contentFaults(const QScrollArea& area, const QWidget& window);

}  // namespace tavlen::testing
