/*
 * Passes the control's level to Lvl when one exists.
 */
#include "core/UIGetLvl.h"

#include "core/Lvl.h"

namespace quillow {

void UIGetLvl::GetLvl(int lvl) {
    if (Lvl::In != nullptr) {
        Lvl::In->SetLvl(lvl);
    }
}

}  // namespace quillow
