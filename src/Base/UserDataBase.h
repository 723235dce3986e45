#pragma once
// The framework's player profile: two currencies with running earn and spend totals, build
// stamps, play and ad counters, the A/B group and the attribution identifiers.
//
// Setters that report mirror the new value to analytics as a user property and do nothing when
// the value does not change. Reports never fail the setter.
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "Base/PlayerDataBase.h"
#include "Base/RecordFields.h"
#include "platform/core/Event.h"

namespace Base {

class UserDataBase : public PlayerDataBase {
 public:
  // ---- identity and attribution (plain values, no report) ----
  std::optional<std::string> user_id;
  std::optional<std::string> advertising_id;
  std::optional<std::string> appsflyer_id;
  std::optional<std::string> ironSource_id;

  // ---- properties ----
  bool isNew() const { return _isNew; }
  void SetIsNew(bool value);

  std::int32_t totalSoftCurrency() const { return _totalSoftCurrency; }
  void SetTotalSoftCurrency(std::int32_t value);
  std::int32_t totalHardCurrency() const { return _totalHardCurrency; }
  void SetTotalHardCurrency(std::int32_t value);
  std::int32_t totalSoftEarn() const { return _totalSoftEarn; }
  std::int32_t totalSoftSpend() const { return _totalSoftSpend; }
  std::int32_t totalHardEarn() const { return _totalHardEarn; }
  std::int32_t totalHardSpend() const { return _totalHardSpend; }

  std::int32_t versionInstall() const { return _versionInstall; }
  void SetVersionInstall(std::int32_t value);
  std::int32_t versionCurrent() const { return _versionCurrent; }
  void SetVersionCurrent(std::int32_t value);

  // Counters ignore values of 0 or less.
  std::int32_t session() const { return _session; }
  void SetSession(std::int32_t value);
  std::int64_t totalPlay() const { return _totalPlay; }
  void SetTotalPlay(std::int64_t value);
  std::int64_t totalTimePlay() const { return _totalTimePlay; }
  void SetTotalTimePlay(std::int64_t value);
  std::int64_t adInterstitial() const { return _adInterstitial; }
  void SetAdInterstitial(std::int64_t value);
  std::int64_t adRewarded() const { return _adRewarded; }
  void SetAdRewarded(std::int64_t value);
  std::int64_t adBanner() const { return _adBanner; }
  void SetAdBanner(std::int64_t value);
  // Interstitials and rewarded ads; banners do not count.
  std::int64_t adTotal() const { return _adInterstitial + _adRewarded; }

  // The A/B group "A", "B" or "C": drawn on the first read of an empty group, never changed
  // once set.
  std::string abTesting();
  void SetAbTesting(const std::string& value);

  // ---- notifications: (size of the change, new balance) ----
  static Event<std::int32_t, std::int32_t> OnSoftCurrencyChanged;
  static Event<std::int32_t, std::int32_t> OnHardCurrencyChanged;

  // ---- reports ----
  // Lower-cases the title, turns the value into its text ("True"/"False" for bools) and hands
  // both to the analytics client. Failures are logged and swallowed.
  static void SetUserProperty(const std::string& title, const std::string& value);
  static void SetUserProperty(const std::string& title, std::int64_t value);
  static void SetUserProperty(const std::string& title, std::int32_t value);
  static void SetUserProperty(const std::string& title, bool value);
  static void SetUserProperty(const std::string& title, const char* value) {
    SetUserProperty(title, std::string(value));
  }

  // Where reports go; the analytics client's user properties unless replaced (tests). An empty
  // sink restores the analytics client.
  using UserPropertySink = std::function<void(const std::string& title, const std::string& value)>;
  static void SetUserPropertySink(UserPropertySink sink);

  // The A/B draw's generator; seeded from the device unless a test seeds it.
  static void SeedRandom(std::uint32_t seed);

  template <class Self, class Visit>
  static void VisitOwnFields(Self& self, Visit&& visit) {
    visit(FieldAccess::Private, "_isNew", self._isNew);
    visit(FieldAccess::Private, "_totalSoftCurrency", self._totalSoftCurrency);
    visit(FieldAccess::Private, "_totalSoftEarn", self._totalSoftEarn);
    visit(FieldAccess::Private, "_totalSoftSpend", self._totalSoftSpend);
    visit(FieldAccess::Private, "_totalHardCurrency", self._totalHardCurrency);
    visit(FieldAccess::Private, "_totalHardEarn", self._totalHardEarn);
    visit(FieldAccess::Private, "_totalHardSpend", self._totalHardSpend);
    visit(FieldAccess::Private, "_versionInstall", self._versionInstall);
    visit(FieldAccess::Private, "_versionCurrent", self._versionCurrent);
    visit(FieldAccess::Private, "_session", self._session);
    visit(FieldAccess::Private, "_totalPlay", self._totalPlay);
    visit(FieldAccess::Private, "_totalTimePlay", self._totalTimePlay);
    visit(FieldAccess::Private, "_adInterstitial", self._adInterstitial);
    visit(FieldAccess::Private, "_adRewarded", self._adRewarded);
    visit(FieldAccess::Private, "_adBanner", self._adBanner);
    visit(FieldAccess::Private, "_abTesting", self._abTesting);
    visit(FieldAccess::Public, "user_id", self.user_id);
    visit(FieldAccess::Public, "advertising_id", self.advertising_id);
    visit(FieldAccess::Public, "appsflyer_id", self.appsflyer_id);
    visit(FieldAccess::Public, "ironSource_id", self.ironSource_id);
  }

 private:
  struct CurrencyNames {
    const char* spend;
    const char* earn;
    const char* balance;
  };
  // One bookkeeping point for both currencies.
  static void ChangeCurrency(std::int32_t value, std::int32_t& balance, std::int32_t& earn, std::int32_t& spend,
                             const CurrencyNames& names, const Event<std::int32_t, std::int32_t>& changed);
  static std::mt19937& Random();

  bool _isNew = false;
  std::int32_t _totalSoftCurrency = 0;
  std::int32_t _totalSoftEarn = 0;
  std::int32_t _totalSoftSpend = 0;
  std::int32_t _totalHardCurrency = 0;
  std::int32_t _totalHardEarn = 0;
  std::int32_t _totalHardSpend = 0;
  std::int32_t _versionInstall = 0;
  std::int32_t _versionCurrent = 0;
  std::int32_t _session = 0;
  std::int64_t _totalPlay = 0;
  std::int64_t _totalTimePlay = 0;
  std::int64_t _adInterstitial = 0;
  std::int64_t _adRewarded = 0;
  std::int64_t _adBanner = 0;
  std::optional<std::string> _abTesting;
};

}  // namespace Base
