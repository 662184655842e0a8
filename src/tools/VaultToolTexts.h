#pragma once

namespace tavlen {

// The answers of the vault tools when no vault folder is set.
struct VaultToolTexts {
    // read_obsidian_note, create_obsidian_note, link_task_obsidian, list_obsidian_structure.
    static constexpr const char* noVaultWarning = "⚠️ Obsidian Vaultが設定されていません。Settingsで設定してください。";
    // edit_obsidian_note, create_canvas.
    static constexpr const char* noVault = "Obsidian Vaultが設定されていません。Settingsで設定してください。";
};

}  // namespace tavlen
