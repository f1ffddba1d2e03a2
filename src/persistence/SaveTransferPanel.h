#pragma once

#include <string>

#include "platform/Component.h"

namespace quillow {

class GameObject;
class Text;

// The settings panel's EXPORT and IMPORT: the whole save as one line of text on the clipboard and
// in the data folder, and back. An import keeps the current save as a dated backup first, then
// starts world 0 on the imported save; a text that is refused changes nothing.
class SaveTransferPanel : public Behaviour<SaveTransferPanel> {
  public:
    static constexpr const char* kExportFile = "save-export.txt";

    GameObject* panel = nullptr;
    // Where the last export went, or why an import was refused.
    Text* statusText = nullptr;

    void OnClick_Export();
    void OnClick_Import();
    // Imports `text` as the clipboard's would be; the command behind OnClick_Import.
    void Import(const std::string& text);

    // After an import's reload, opens the panel once with the word of where the old save went.
    void Start() override;

  private:
    void Say(const std::string& text);
    // Writes the game as it stands into the store, for a text or a backup that must hold it: the
    // counters and the boost time left otherwise reach it only every few seconds or with the next
    // coin change.
    void StoreTheGame();
};

}  // namespace quillow
