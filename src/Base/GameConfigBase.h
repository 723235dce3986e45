/*
 * Keeps each setting as a member with a default, either public and used directly or private behind
 * a getter and a setter. VisitOwnFields hands the members themselves to a caller's visitor with a
 * name and an access tag, so code that walks the fields works on raw values, past the getters and
 * setters. Range checks therefore take effect only in the reward setters and when a guarded getter
 * is called.
 */
#pragma once
// The framework's tunable configuration: version gates, first-run switches, ad timing and
// formats, reward sizes and revive settings. Constructor defaults apply until the save file or
// remote configuration sets a value. Guarded values repair a bad stored value on read.
#include <cstdint>
#include <optional>
#include <string>

#include "Base/CurrencyType.h"
#include "Base/RecordFields.h"

namespace Base {

// The getters of guarded values are non-const because they may write a repair back, so they cannot
// be called through a const reference. Such a read can change what a later field walk sees.
class GameConfigBase {
 public:
  virtual ~GameConfigBase() = default;

  // ---- plain fields ----
  std::int32_t bundleVersion = 999999999;  // a build whose own number is above this is in review
  // May hold no value, and unlike the FTUE strings it has no getter that turns that into an empty
  // string, so code reading it must handle both cases.
  std::optional<std::string> forceVersion = std::string("0.0.0");  // lowest allowed app version
  bool inAppUpdate = true;
  bool FTUE_Play = true;
  std::int32_t adShowInterFTUE = 1;
  bool adUseBackup = false;
  bool adUseBackupRewardInter = false;
  bool adUseBackupBannerInter = false;
  bool adUseOpenBackup = false;
  bool adUseNative = false;
  bool adUseInPlay = false;
  bool forceInterToReward = false;

  // ---- first-run switches ----
  std::string FTUE_Character() const { return _FTUE_Character.value_or(""); }
  // Leaves the optional holding a value even when given an empty string, so this setter cannot
  // bring back the no-value state.
  void SetFTUE_Character(std::string value) { _FTUE_Character = std::move(value); }
  bool FTUE_CharacterSelect() const { return _FTUE_CharacterSelect; }
  void SetFTUE_CharacterSelect(bool value) { _FTUE_CharacterSelect = value; }
  std::string FTUE_Level() const { return _FTUE_Level.value_or(""); }
  void SetFTUE_Level(std::string value) { _FTUE_Level = std::move(value); }
  std::string FTUE_LevelVariant() const { return _FTUE_LevelVariant.value_or(""); }
  void SetFTUE_LevelVariant(std::string value) { _FTUE_LevelVariant = std::move(value); }

  // ---- ad timing ----
  float timePlayToShowAd() const { return _timePlayToShowAd; }
  // No range check on write or read: a zero or negative time is stored and returned as given.
  void SetTimePlayToShowAd(float value) { _timePlayToShowAd = value; }
  float timePlayToShowAdReduce() const { return _timePlayToShowAdReduce; }
  void SetTimePlayToShowAdReduce(float value) { _timePlayToShowAdReduce = value; }
  float timeToWaitOpenAd() const { return _timeToWaitOpenAd; }
  void SetTimeToWaitOpenAd(float value) { _timeToWaitOpenAd = value; }
  float timePlayToShowOpenAd() const { return _timePlayToShowOpenAd; }
  void SetTimePlayToShowOpenAd(float value) { _timePlayToShowOpenAd = value; }
  // A negative stored value reads as 0 and is stored back as 0.
  std::int32_t adShowFromLevel();
  // Stores a negative value as given; the next adShowFromLevel() call turns it into 0. Until then
  // a field walk sees the negative number.
  void SetAdShowFromLevel(std::int32_t value) { _adShowFromLevel = value; }
  bool adInterOnStart() const { return _adInterOnStart; }
  void SetAdInterOnStart(bool value) { _adInterOnStart = value; }
  bool adInterOnComplete() const { return _adInterOnComplete; }
  void SetAdInterOnComplete(bool value) { _adInterOnComplete = value; }

  // ---- native ads ----
  bool adUseNativeClickReLoad() const { return _adUseNativeClickReLoad; }
  void SetAdUseNativeClickReLoad(bool value) { _adUseNativeClickReLoad = value; }
  float adUseNativeTimeReLoad() const { return _adUseNativeTimeReLoad; }
  void SetAdUseNativeTimeReLoad(float value) { _adUseNativeTimeReLoad = value; }
  float adUseNativeBannerHeight() const { return _adUseNativeBannerHeight; }
  void SetAdUseNativeBannerHeight(float value) { _adUseNativeBannerHeight = value; }

  // ---- rewards: a write of 0 or less is ignored; a stored 0 or less reads as 10, 100 and 0.05
  // and is stored back ----
  std::int32_t rewardLevel();
  // With 50 stored, SetRewardLevel(0) keeps 50 and SetRewardLevel(20) stores 20.
  void SetRewardLevel(std::int32_t value);
  std::int32_t rewardByAd();
  void SetRewardByAd(std::int32_t value);
  float rewardLevelScale();
  void SetRewardLevelScale(float value);

  // ---- revive: a negative stored value reads as 5, 0 and 2 and is stored back ----
  std::int32_t reviceCountDown();
  // Unlike the reward setters, this one accepts any value: after SetReviceCountDown(-1) the field
  // holds -1 until the next read, which returns 5 and stores it. Zero is valid and stays.
  void SetReviceCountDown(std::int32_t value) { _reviceCountDown = value; }
  std::int32_t reviceCountMax();
  void SetReviceCountMax(std::int32_t value) { _reviceCountMax = value; }
  std::int32_t reviceNoThankCountDown();
  void SetReviceNoThankCountDown(std::int32_t value) { _reviceNoThankCountDown = value; }
  std::int32_t reviceFree() const { return _reviceFree; }
  // Unguarded on both sides: a negative value is stored and returned unchanged.
  void SetReviceFree(std::int32_t value) { _reviceFree = value; }
  CurrencyType reviceType() const { return _reviceType; }
  void SetReviceType(CurrencyType value) { _reviceType = value; }

  // Self is deduced, so a const object gives the visitor const references and a mutable one lets
  // it assign. The visitor must accept every member type used here: int32_t, bool, float, optional
  // string and CurrencyType. The fields are listed by hand: a new member is skipped until it gets
  // a line here, and fields added by a derived class are not reached.
  template <class Self, class Visit>
  static void VisitOwnFields(Self& self, Visit&& visit) {
    visit(FieldAccess::Public, "bundleVersion", self.bundleVersion);
    visit(FieldAccess::Public, "forceVersion", self.forceVersion);
    visit(FieldAccess::Public, "inAppUpdate", self.inAppUpdate);
    visit(FieldAccess::Public, "FTUE_Play", self.FTUE_Play);
    // Passes the optional itself, not the getter's result, so the visitor can tell no value from
    // an empty string.
    visit(FieldAccess::Private, "_FTUE_Character", self._FTUE_Character);
    visit(FieldAccess::Private, "_FTUE_CharacterSelect", self._FTUE_CharacterSelect);
    visit(FieldAccess::Private, "_FTUE_Level", self._FTUE_Level);
    visit(FieldAccess::Private, "_FTUE_LevelVariant", self._FTUE_LevelVariant);
    visit(FieldAccess::Private, "_timePlayToShowAd", self._timePlayToShowAd);
    visit(FieldAccess::Private, "_timePlayToShowAdReduce", self._timePlayToShowAdReduce);
    visit(FieldAccess::Private, "_timeToWaitOpenAd", self._timeToWaitOpenAd);
    visit(FieldAccess::Private, "_timePlayToShowOpenAd", self._timePlayToShowOpenAd);
    visit(FieldAccess::Private, "_adShowFromLevel", self._adShowFromLevel);
    visit(FieldAccess::Private, "_adInterOnStart", self._adInterOnStart);
    visit(FieldAccess::Private, "_adInterOnComplete", self._adInterOnComplete);
    visit(FieldAccess::Public, "adShowInterFTUE", self.adShowInterFTUE);
    visit(FieldAccess::Public, "adUseBackup", self.adUseBackup);
    visit(FieldAccess::Public, "adUseBackupRewardInter", self.adUseBackupRewardInter);
    visit(FieldAccess::Public, "adUseBackupBannerInter", self.adUseBackupBannerInter);
    visit(FieldAccess::Public, "adUseOpenBackup", self.adUseOpenBackup);
    visit(FieldAccess::Public, "adUseNative", self.adUseNative);
    visit(FieldAccess::Private, "_adUseNativeClickReLoad", self._adUseNativeClickReLoad);
    visit(FieldAccess::Private, "_adUseNativeTimeReLoad", self._adUseNativeTimeReLoad);
    visit(FieldAccess::Private, "_adUseNativeBannerHeight", self._adUseNativeBannerHeight);
    visit(FieldAccess::Public, "adUseInPlay", self.adUseInPlay);
    visit(FieldAccess::Public, "forceInterToReward", self.forceInterToReward);
    // A stored 0 arrives here as 0 if rewardLevel() has not been called since it was set, and as
    // 10 afterwards.
    visit(FieldAccess::Private, "_rewardLevel", self._rewardLevel);
    visit(FieldAccess::Private, "_rewardByAd", self._rewardByAd);
    visit(FieldAccess::Private, "_rewardLevelScale", self._rewardLevelScale);
    visit(FieldAccess::Private, "_reviceCountDown", self._reviceCountDown);
    visit(FieldAccess::Private, "_reviceCountMax", self._reviceCountMax);
    visit(FieldAccess::Private, "_reviceNoThankCountDown", self._reviceNoThankCountDown);
    visit(FieldAccess::Private, "_reviceFree", self._reviceFree);
    visit(FieldAccess::Private, "_reviceType", self._reviceType);
  }

 private:
  std::optional<std::string> _FTUE_Character = std::string("masarati");
  bool _FTUE_CharacterSelect = false;
  // Starts as a present but empty string, which a field walk sees as different from no value.
  std::optional<std::string> _FTUE_Level = std::string();
  std::optional<std::string> _FTUE_LevelVariant = std::string();
  float _timePlayToShowAd = 15.0f;
  float _timePlayToShowAdReduce = 15.0f;
  float _timeToWaitOpenAd = 8.6f;
  float _timePlayToShowOpenAd = 8.6f;
  std::int32_t _adShowFromLevel = 0;
  bool _adInterOnStart = true;
  bool _adInterOnComplete = true;
  bool _adUseNativeClickReLoad = true;
  float _adUseNativeTimeReLoad = 15.0f;
  float _adUseNativeBannerHeight = 140.0f;
  std::int32_t _rewardLevel = 50;
  std::int32_t _rewardByAd = 500;
  float _rewardLevelScale = 0.05f;
  std::int32_t _reviceCountDown = 5;
  // A fresh object returns 3, whereas a stored negative reads as 0, not as this default.
  std::int32_t _reviceCountMax = 3;
  std::int32_t _reviceNoThankCountDown = 2;
  std::int32_t _reviceFree = 1;
  CurrencyType _reviceType = CurrencyType::Level;
};

}  // namespace Base
