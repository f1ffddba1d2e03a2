/*
 * Obtains one configuration outcome and acts on it once. Start begins the fetch, or settles
 * immediately when the platform has no fetcher; Update then polls until an outcome arrives. Both
 * paths end in Settle, which chooses the document and hands the filled record to the components on
 * the same object.
 */
#include "config/RemoteConfigLoader.h"

#include <spdlog/spdlog.h>

#include <stdexcept>

#include "config/ABTestsManager.h"
#include "config/ConfigHandler.h"
#include "config/ConfigManager.h"
#include "platform/GameObject.h"
#include "platform/Platform.h"

namespace quillow {

void RemoteConfigLoader::Start() {
    manager_ = gameObject->GetComponent<ConfigManager>();
    handler_ = gameObject->GetComponent<ConfigHandler>();
    if (manager_ == nullptr || handler_ == nullptr) {
        throw std::logic_error("scene set-up: \"" + gameObject->name +
                               "\" needs a ConfigManager and a ConfigHandler beside its loader");
    }
    if (RemoteConfigFetcher* source = platform().remoteConfig) {
        source->Start();
        // The outcome is polled from the next Update on, never waited for.
        return;
    }
    RemoteFetch none;
    none.error = "this platform has no configuration server";
    Settle(none);
}

void RemoteConfigLoader::Update() {
    if (settled) {
        return;
    }
    RemoteConfigFetcher* source = platform().remoteConfig;
    if (source == nullptr) {
        return;
    }
    if (auto outcome = source->Take()) {
        Settle(*outcome);
    }
}

void RemoteConfigLoader::Settle(const RemoteFetch& outcome) {
    // Set before anything else, so later Update calls return without polling again.
    settled = true;
    if (outcome.ok && manager_->Processjson(outcome.document, ConfigSource::Remote)) {
        documentSource = ConfigSource::Remote;
        // Saved only after Processjson accepted it, so a rejected document leaves the cached copy
        // untouched for the fallback below.
        manager_->SaveConfigToFile(outcome.document);
    } else {
        fetchError = outcome.ok ? "the served document was rejected" : outcome.error;
        spdlog::info("remote configuration not used ({}); trying the cached copy", fetchError);
        if (manager_->LoadConfigFromFile()) {
            documentSource = ConfigSource::Cache;
        }
    }
    if (documentSource == ConfigSource::Default) {
        // Without any document there is nothing to apply: the built-in values stay in force.
        return;
    }
    handler_->ApplyConfig(manager_->Config);
    manager_->CheckIfABTestsTurnedOff();
    // Unlike the two components Start insists on, this one may be absent, and then no cohort is
    // joined here.
    if (auto* abTests = gameObject->GetComponent<ABTestsManager>()) {
        abTests->TryJoinToTestGroup(manager_->Config);
    }
}

}  // namespace quillow
