/*
 * Moves the save between the preference store and plain text, reporting each outcome in the
 * panel's status text. Both directions first bring the store up to date with the running game. An
 * import does not put the new entries into the store here: it leaves them, with a notice, in
 * SaveTransfer's static fields and asks for a scene load. The Start() of a panel that finds the
 * notice then shows it.
 */
#include "persistence/SaveTransferPanel.h"

#include <spdlog/spdlog.h>

#include "persistence/SaveManager.h"
#include "persistence/SaveTransfer.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/PrefStore.h"
#include "platform/Services.h"
#include "platform/Ui.h"
#include "services/StatisticsManager.h"

namespace quillow {

void SaveTransferPanel::Say(const std::string& text) {
    if (statusText != nullptr) {
        statusText->text = text;
    }
}

void SaveTransferPanel::StoreTheGame() {
    if (SaveManager::In != nullptr) {
        SaveManager::In->Save();
    }
    if (StatisticsManager::Instance != nullptr) {
        StatisticsManager::Instance->SaveChanged();
    }
}

void SaveTransferPanel::Start() {
    if (SaveTransfer::pendingNotice.empty()) {
        return;
    }
    if (panel != nullptr) {
        panel->SetActive(true);
    }
    Say(SaveTransfer::pendingNotice);
    // The notice is static and outlives the scene, so left uncleared it would open the panel again
    // at each later Start().
    SaveTransfer::pendingNotice.clear();
}

void SaveTransferPanel::OnClick_Export() {
    StoreTheGame();
    Platform& p = platform();
    std::string error;
    const auto text = SaveTransfer::Export(*p.prefs, &error);
    if (!text) {
        Say(error);
        return;
    }
    // The two copies are tried independently: a missing or failing clipboard does not keep the
    // file from being written.
    const bool copied = p.clipboard != nullptr && p.clipboard->SetText(*text);
    const bool written = p.files != nullptr && p.files->Write(kExportFile, *text + "\n");
    if (written) {
        spdlog::info("save export: written to {}", (p.files->root() / kExportFile).string());
    }
    // File names only: a whole path is one long word that no line of the panel can hold.
    const std::string where = std::string(kExportFile) + " in the data folder";
    if (copied && written) {
        Say("Your save is on the clipboard and in " + where);
    } else if (written) {
        Say("No clipboard here: your save is in " + where);
    } else if (copied) {
        Say("Your save is on the clipboard (the file could not be written)");
    } else {
        Say("The save could not be exported: no clipboard, and the file could not be written");
    }
}

void SaveTransferPanel::OnClick_Import() {
    Platform& p = platform();
    // Without a clipboard the text is empty, which Import() answers with its hint.
    Import(p.clipboard != nullptr ? p.clipboard->GetText() : std::string());
}

void SaveTransferPanel::Import(const std::string& text) {
    if (text.empty()) {
        Say("Copy an exported save to the clipboard first, then tap IMPORT.");
        return;
    }
    // Parsing comes before the first write, so a refused text returns with store and data folder
    // untouched.
    SaveTransfer::Parsed parsed = SaveTransfer::Parse(text);
    if (!parsed.ok()) {
        Say(parsed.error + " Nothing was changed.");
        return;
    }
    Platform& p = platform();
    if (p.files == nullptr) {
        Say("There is no data folder to keep the current save in, so nothing was imported.");
        return;
    }
    // Must run before Backup(), which reads the store and would otherwise miss the latest
    // progress.
    StoreTheGame();
    std::string error;
    const auto backup =
        SaveTransfer::Backup(*p.prefs, *p.files, SaveTransfer::Stamp(p.clock->Now()), &error);
    // Without a backup nothing becomes pending and no scene is loaded, so the current game goes
    // on.
    if (!backup) {
        Say(error);
        return;
    }
    spdlog::info("save import: the previous save is kept in {}", backup->string());
    SaveTransfer::pendingImport = std::move(parsed.entries);
    SaveTransfer::pendingNotice = "Save imported. Your previous save is kept as " +
                                  backup->filename().string() + " in the data folder.";
    // The new scene sets the world index: the rest of this frame still plays the world it is in.
    engine().LoadScene("Factory0");
}

}  // namespace quillow
