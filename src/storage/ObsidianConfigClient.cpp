/*
 * Supplies the vault path either from the shared preference, read afresh on each call, or as the
 * empty text for tests.
 */
#include "storage/ObsidianConfigClient.h"

#include "base/SharedPreference.h"
#include "model/PreferenceKeys.h"

namespace tavlen {

ObsidianConfigClient ObsidianConfigClient::liveValue() {
    const auto vaultPath = sharedPreference(PreferenceKeys::obsidianVaultPath);
    return {[vaultPath] { return vaultPath.get(); }};
}

ObsidianConfigClient ObsidianConfigClient::testValue() {
    return {[] { return std::string(); }};
}

}  // namespace tavlen
