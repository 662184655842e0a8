#include "base/UnicodeText.h"

#include "base/Utf8.h"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace tavlen {
namespace {

// ICU indexes text with 32-bit integers; longer texts (over 2 GiB) are left as they are
// by normalisation and counted by code points.
constexpr std::size_t icuLimit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

// `text` itself when valid, else its repaired copy held in `storage`.
std::string_view valid(std::string_view text, std::string& storage) {
    if (Utf8::isValid(text)) return text;
    storage = Utf8::makeValid(text);
    return storage;
}

std::size_t codePointCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// Calls `onBoundary(offset)` for each grapheme cluster end in valid UTF-8 `text`, until it
// returns false. False when ICU could not be set up.
template <typename OnBoundary>
bool forEachGraphemeEnd(std::string_view text, OnBoundary onBoundary) {
    // Building the iterator loads rule data; one per thread is kept.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    if (!iterator) return false;
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
    if (U_FAILURE(status)) {
        utext_close(utext);
        return false;
    }
    iterator->setText(utext, status);
    bool ok = U_SUCCESS(status);
    if (ok) {
        iterator->first();
        for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next()) {
            if (!onBoundary(static_cast<std::size_t>(end))) break;
        }
    }
    // The iterator keeps a shallow copy of the UText; point it at a static empty text so
    // nothing refers to `text` once it is gone.
    UErrorCode resetStatus = U_ZERO_ERROR;
    utext_openUTF8(utext, "", 0, &resetStatus);
    iterator->setText(utext, resetStatus);
    utext_close(utext);
    return ok;
}

}  // namespace

std::string UnicodeText::nfc(std::string_view text) {
    std::string storage;
    const std::string_view input = valid(text, storage);
    if (input.size() > icuLimit) return std::string(input);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(input);
    const icu::StringPiece piece(input.data(), static_cast<std::int32_t>(input.size()));
    if (normalizer->isNormalizedUTF8(piece, status) && U_SUCCESS(status)) return std::string(input);
    status = U_ZERO_ERROR;
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<std::int32_t>(input.size()));
    normalizer->normalizeUTF8(0, piece, sink, nullptr, status);
    if (U_FAILURE(status)) return std::string(input);
    return out;
}

bool UnicodeText::canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (!Utf8::isValid(a) || !Utf8::isValid(b)) return false;
    return nfc(a) == nfc(b);
}

std::size_t UnicodeText::graphemeCount(std::string_view text) {
    std::string storage;
    const std::string_view input = valid(text, storage);
    std::size_t count = 0;
    if (input.size() > icuLimit || !forEachGraphemeEnd(input, [&](std::size_t) {
            ++count;
            return true;
        })) {
        return codePointCount(input);
    }
    return count;
}

bool UnicodeText::hasMoreGraphemesThan(std::string_view text, std::size_t count) {
    // Every cluster has a byte at least, also one made of a byte that is no UTF-8.
    if (text.size() <= count) return false;
    std::string storage;
    const std::string_view input = valid(text, storage);
    std::size_t seen = 0;
    if (input.size() > icuLimit || !forEachGraphemeEnd(input, [&](std::size_t) { return ++seen <= count; })) {
        return codePointCount(input) > count;
    }
    return seen > count;
}

std::string UnicodeText::prefixGraphemes(std::string_view text, std::size_t count) {
    std::string storage;
    const std::string_view input = valid(text, storage);
    if (count == 0) return {};
    std::size_t end = input.size();
    std::size_t seen = 0;
    const auto stopAfterCount = [&](std::size_t boundary) {
        end = boundary;
        return ++seen < count;
    };
    if (input.size() > icuLimit || !forEachGraphemeEnd(input, stopAfterCount)) {
        // Fall back to whole code points.
        end = 0;
        for (seen = 0; end < input.size() && seen < count; ++seen) {
            ++end;
            while (end < input.size() && (static_cast<unsigned char>(input[end]) & 0xC0) == 0x80) ++end;
        }
    }
    return std::string(input.substr(0, end));
}

std::size_t UnicodeText::utf16Length(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    std::size_t units = 0;
    for (std::size_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        units += U16_LENGTH(c);
    }
    return units;
}

std::string_view UnicodeText::trimmed(std::string_view text, Blanks blanks) {
    const auto isBlank = [blanks](UChar32 c) {
        if (c < 0) return false;
        if (blanks == Blanks::spacesAndNewlines) return static_cast<bool>(u_isUWhiteSpace(c));
        return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR;
    };
    if (text.size() > icuLimit) return text;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (!isBlank(c)) break;
        start = next;
    }
    std::int32_t end = length;
    while (end > start) {
        std::int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, start, previous, c);
        if (!isBlank(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

}  // namespace tavlen
