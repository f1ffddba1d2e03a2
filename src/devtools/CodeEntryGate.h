#pragma once

#include <spdlog/spdlog.h>

#include <string>

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace quillow {

// A hidden test panel behind a code tapped on three controls. Each tap appends its digit and the
// whole entry is compared with the code; there is no length limit and no automatic reset, so
// after one wrong tap only the reset control makes a match possible again. A match shows the
// panel and keeps the entry. Neither the code nor the entry is ever written to the log.
template <typename T>
class CodeEntryGate : public Behaviour<T> {
  public:
    static constexpr const char* kDefaultPassword = "311223";

    GameObject* testPanel = nullptr;
    // The access code, from the scene's settings.
    std::string password = kDefaultPassword;
    std::string inputPassword;

    void OnClick_Btn1() { Enter('1'); }
    void OnClick_Btn2() { Enter('2'); }
    void OnClick_Btn3() { Enter('3'); }
    void OnClick_ResetInputPass() { inputPassword.clear(); }

    void CheckPass() {
        if (inputPassword == password) {
            OpenTestPanel();
        }
    }

    // Whether the code is one a player can tap: one or more of the digits 1, 2 and 3.
    static bool IsTappable(const std::string& code) {
        return !code.empty() && code.find_first_not_of("123") == std::string::npos;
    }

  protected:
    void OpenTestPanel() {
        if (testPanel == nullptr) {
            return;
        }
        if (!testPanel->activeSelf()) {
            spdlog::info("{} opened", testPanel->name);
        }
        testPanel->SetActive(true);
    }

  private:
    void Enter(char digit) {
        inputPassword += digit;
        CheckPass();
    }
};

}  // namespace quillow
