/*
 * Makes, parses, prints and hashes 128-bit identifiers held as sixteen bytes in written order.
 * random stamps version and variant bits on kernel entropy, and parse reads the dashed text
 * through a digit table that toString writes back in upper case.
 */
#include "base/Uuid.h"

#include <sys/random.h>

#include <cstring>
#include <random>
#include <stdexcept>

namespace tavlen {
namespace {
// The value of each byte as a hexadecimal digit, -1 for the bytes that are none.
constexpr std::array<std::int8_t, 256> hexValues = [] {
    // Every byte starts at -1, so anything outside 0-9, a-f and A-F maps to a negative value.
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int digit = 0; digit < 10; ++digit) values['0' + digit] = static_cast<std::int8_t>(digit);
    for (int digit = 0; digit < 6; ++digit) {
        values['a' + digit] = static_cast<std::int8_t>(10 + digit);
        values['A' + digit] = static_cast<std::int8_t>(10 + digit);
    }
    return values;
}();
}  // namespace

Uuid Uuid::random() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may return fewer bytes than asked, so the loop resumes where it stopped; EINTR
        // and a zero return retry.
        const auto n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n > 0) {
            filled += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // No kernel entropy call: fall back to the library's device.
            std::random_device device;
            for (auto& b : bytes) b = static_cast<std::uint8_t>(device());
            break;
        }
    }
    // Byte 6 gets high nibble 4 (version 4) and byte 8 top bits 10 (the variant).
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Uuid(bytes);
}

Uuid Uuid::fromInt(std::uint64_t value) {
    std::array<std::uint8_t, 16> bytes{};
    // Big-endian in bytes 8 to 15: fromInt(1) sets only byte 15, printed as
    // 00000000-0000-0000-0000-000000000001.
    for (int i = 0; i < 8; ++i) bytes[15 - i] = static_cast<std::uint8_t>(value >> (8 * i));
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
        return std::nullopt;
    }
    // Where each byte's two digits begin, around the dashes.
    static constexpr std::array<std::uint8_t, 16> starts = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    std::array<std::uint8_t, 16> bytes{};
    // -1 has the sign bit set, so one bad digit anywhere leaves this negative and a single check
    // after the loop suffices.
    int invalid = 0;
    for (std::size_t byte = 0; byte < bytes.size(); ++byte) {
        const int high = hexValues[static_cast<unsigned char>(text[starts[byte]])];
        const int low = hexValues[static_cast<unsigned char>(text[starts[byte] + 1])];
        invalid |= high | low;  // negative once any digit is none
        bytes[byte] = static_cast<std::uint8_t>((high << 4) | low);
    }
    if (invalid < 0) return std::nullopt;
    return Uuid(bytes);
}

std::string Uuid::toString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(digits[bytes_[i] >> 4]);
        text.push_back(digits[bytes_[i] & 0x0F]);
    }
    return text;
}

}  // namespace tavlen

std::size_t std::hash<tavlen::Uuid>::operator()(const tavlen::Uuid& id) const noexcept {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, id.bytes().data(), 8);
    std::memcpy(&b, id.bytes().data() + 8, 8);
    // Without the multiply, every id whose two halves are equal would hash the same, as a ^ a is
    // zero.
    return std::hash<std::uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ULL));
}
