#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavlen {

// A 128-bit identifier, written in the canonical 8-4-4-4-12 form in upper case and
// read in either case.
class Uuid {
public:
    Uuid() = default;  // the nil identifier
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    // A random (version 4) identifier from the system's entropy.
    static Uuid random();
    // The identifier whose last 64 bits are `value`: deterministic ids for tests.
    static Uuid fromInt(std::uint64_t value);
    static std::optional<Uuid> parse(std::string_view text);

    std::string toString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    auto operator<=>(const Uuid&) const = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace tavlen

template <>
struct std::hash<tavlen::Uuid> {
    std::size_t operator()(const tavlen::Uuid& id) const noexcept;
};
