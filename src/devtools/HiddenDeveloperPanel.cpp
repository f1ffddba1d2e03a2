/*
 * Polls the D key each frame as a shortcut past the code.
 */
#include "devtools/HiddenDeveloperPanel.h"

#include "platform/Input.h"

namespace quillow {

void HiddenDeveloperPanel::Update() {
    if (openWithKey && input().GetKeyDown('d')) {
        OpenTestPanel();
    }
}

}  // namespace quillow
