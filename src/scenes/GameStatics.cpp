/*
 * Returns process-wide state to its starting values in one pass. Most classes clear their own
 * statics through a ResetStatics call; the number notation, the comfort settings and the pending
 * save transfer are handled separately at the end. Nothing is passed in and no result is reported.
 */
#include "scenes/GameStatics.h"
#include "core/NumberSystem.h"
#include "persistence/SaveTransfer.h"

#include "ads/AdMediationManager.h"
#include "ads/AdsManager.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/SocialAnalytics.h"
#include "boosters/BoostersManager.h"
#include "boosters/FrenzyEffect.h"
#include "boosters/InfoAnimationBooster.h"
#include "core/GameManager.h"
#include "core/Income.h"
#include "core/Lvl.h"
#include "core/SystemWorlds.h"
#include "core/UpdateData.h"
#include "farm/Drone.h"
#include "farm/GameData.h"
#include "farm/PlantButton.h"
#include "feedback/Effects.h"
#include "panels/ShiningManager.h"
#include "panels/Tutorial.h"
#include "panels/UIManager.h"
#include "persistence/SaveManager.h"
#include "persistence/TimeBoostOffline.h"
#include "platform/Comfort.h"
#include "services/Playtime.h"
#include "services/RateMe.h"
#include "services/SoundManager.h"
#include "services/StatisticsManager.h"
#include "services/StatisticsScreen.h"
#include "services/VibrationsManager.h"

namespace quillow {

// Nothing registers itself for this pass, so a class that gains static state needs its reset added
// here by hand, or its old values outlive the call.
void ResetGameStatics() {
    AnalyticsManager::ResetStatics();
    SocialAnalytics::ResetStatics();
    GameManager::ResetStatics();
    Income::ResetStatics();
    Lvl::ResetStatics();
    SystemWorlds::ResetStatics();
    Effects::ResetStatics();
    UpdateData::ResetStatics();
    GameData::ResetStatics();
    PlantButton::ResetStatics();
    Tutorial::ResetStatics();
    ShiningManager::ResetStatics();
    UIManager::ResetStatics();
    SaveManager::ResetStatics();
    TimeBoostOffline::ResetStatics();
    RateMe::ResetStatics();
    SoundManager::ResetStatics();
    StatisticsManager::ResetStatics();
    StatisticsScreen::ResetStatics();
    VibrationsManager::ResetStatics();
    Playtime::ResetStatics();
    AdsManager::ResetStatics();
    AdMediationManager::ResetStatics();
    BoostersManager::ResetStatics();
    InfoAnimationBooster::ResetStatics();
    FrenzyEffect::ResetStatics();
    Drone::ResetStatics();
    // Assigned directly, so this line must name the same notation a fresh process starts with.
    NumberSystem::notation = NumberSystem::Notation::Suffixes;
    Comfort::Reset();
    // An import still waiting, and its notice below, belong to the run that is ending; left set,
    // they would carry over into the next one.
    SaveTransfer::pendingImport.reset();
    SaveTransfer::pendingNotice.clear();
}

}  // namespace quillow
