/*
 * Converts to UTF-8, trims with the assistant's rule and converts back, so view and assistant
 * agree.
 */
#include "ui/agent/ChatInput.h"

#include "features/agent/AIAgentFeature.h"

#include <string>

namespace tavlen {

QString ChatInput::trimmed(const QString& text) {
    const std::string bytes = text.toStdString();
    const auto kept = AIAgentFeature::trimmed(bytes);
    return QString::fromUtf8(kept.data(), qsizetype(kept.size()));
}

}  // namespace tavlen
