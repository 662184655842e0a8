/*
 * Finds and replaces in note text in two ways. plain scans with string_view::find and builds the
 * result piece by piece. regex converts to ICU UTF-16, matches under a time limit and converts
 * back. Both answer tooLarge as soon as the output passes limit, so an oversized result is never
 * completed.
 */
#include "mcp/vault/MCPFindReplace.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace tavlen {
namespace {
// ICU's match work limit, roughly milliseconds: a client's expression that backtracks
// without end must not hold the server.
constexpr std::int32_t matchTimeLimit = 10000;

// The shared answer for an oversized result: empty text, no replacements and exceedsLimit set.
const MCPFindReplace::Result tooLarge{{}, 0, true};

icu::UnicodeString unicode(std::string_view text) {
    // ICU takes lengths as 32-bit integers, hence the cast of the size.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}
}  // namespace

MCPFindReplace::Result MCPFindReplace::plain(std::string_view text, std::string_view find, std::string_view replacement,
                                             std::size_t limit) {
    Result result;
    if (find.empty()) {
        // An empty find replaces nothing, but the text is still held to limit.
        if (text.size() > limit) return tooLarge;
        result.text = text;
        return result;
    }
    std::size_t at = 0;
    for (auto found = text.find(find); found != std::string_view::npos; found = text.find(find, at)) {
        // Checked as it grows: a short find and a long replacement multiply the text.
        if (result.text.size() + (found - at) + replacement.size() > limit) return tooLarge;
        result.text.append(text.substr(at, found - at)).append(replacement);
        // Searching resumes after the match, so matches never overlap: find "aa" in "aaa" makes
        // one replacement.
        at = found + find.size();
        ++result.replacements;
    }
    // The unmatched tail after the last match counts toward the limit too.
    if (result.text.size() + (text.size() - at) > limit) return tooLarge;
    result.text.append(text.substr(at));
    return result;
}

MCPFindReplace::Result MCPFindReplace::regex(std::string_view text, std::string_view pattern,
                                             std::string_view replacement, std::size_t limit) {
    // Input already over the limit is refused before any ICU work.
    if (text.size() > limit) return tooLarge;
    const Result unchanged{std::string(text), 0};
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const icu::UnicodeString input = unicode(text);
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(unicode(pattern), 0, parseError, status));
    // A pattern that ICU refuses returns the text unchanged with zero replacements, not an error.
    if (U_FAILURE(status) || !compiled) return unchanged;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return unchanged;
    matcher->setTimeLimit(matchTimeLimit, status);
    const icu::UnicodeString templateText = unicode(replacement);
    icu::UnicodeString output;
    std::size_t replacements = 0;
    // A time-out or any other matching failure sets status and ends the loop, and the check below
    // then returns the unchanged text.
    while (matcher->find(status) && U_SUCCESS(status)) {
        matcher->appendReplacement(output, templateText, status);
        if (U_FAILURE(status)) return unchanged;
        // Every UTF-16 unit is at least one byte of UTF-8.
        if (static_cast<std::size_t>(output.length()) > limit) return tooLarge;
        ++replacements;
    }
    if (U_FAILURE(status)) return unchanged;
    // Copies the text after the last match.
    matcher->appendTail(output);
    Result result;
    output.toUTF8String(result.text);
    // The UTF-16 check above can pass while the UTF-8 form is longer ("é" is one unit but two
    // bytes), so the size is checked again here.
    if (result.text.size() > limit) return tooLarge;
    result.replacements = replacements;
    return result;
}

}  // namespace tavlen
