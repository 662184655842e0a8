#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tavlen {

// A failure of the note client that is not the file system's own: a chooser the user
// cancelled, a desktop operation without a desktop, a note path that leads out of the
// vault. Its description is a fixed English text.
class ObsidianError : public std::runtime_error {
public:
    enum class Code { cancelled, unavailable, outsideVault };

    static ObsidianError cancelled();
    // `operation` names what needs the desktop, such as "Choosing a note".
    static ObsidianError unavailable(std::string_view operation);
    static ObsidianError outsideVault(std::string_view relativePath);

    Code code() const { return code_; }

private:
    ObsidianError(Code code, const std::string& description) : std::runtime_error(description), code_(code) {}

    Code code_;
};

}  // namespace tavlen
