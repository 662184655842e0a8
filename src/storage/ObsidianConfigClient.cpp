#include "storage/ObsidianConfigClient.h"

#include "base/SharedPreference.h"

namespace tavlen {

ObsidianConfigClient ObsidianConfigClient::liveValue() {
    const auto vaultPath = sharedPreference<std::string>("obsidian_vault_path", "");
    return {[vaultPath] { return vaultPath.get(); }};
}

ObsidianConfigClient ObsidianConfigClient::testValue() {
    return {[] { return std::string(); }};
}

}  // namespace tavlen
