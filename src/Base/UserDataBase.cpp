/*
 * Stores profile values and reports accepted changes as lower-cased text properties. The plain and
 * counter setters reject a value that must not be stored, write the field, then call
 * SetUserProperty, whose overloads turn the value into text and end in the string one. Both
 * currency setters go through ChangeCurrency, which also keeps the earn and spend totals and
 * raises a change event. The sink, the random generator and the two events are static, so all
 * profiles share them.
 */
#include "Base/UserDataBase.h"

#include <cctype>
#include <cstdint>
#include <exception>

#include "platform/core/Log.h"
#include "services/FirebaseManager.h"

namespace Base {

Event<std::int32_t, std::int32_t> UserDataBase::OnSoftCurrencyChanged;
Event<std::int32_t, std::int32_t> UserDataBase::OnHardCurrencyChanged;

namespace {

// The local static is built on first use, so a sink can be set or a property reported during
// static initialisation without depending on the order of source files.
UserDataBase::UserPropertySink& Sink() {
  static UserDataBase::UserPropertySink sink;
  return sink;
}

// Counters wrap on overflow like the 32-bit integers they are, instead of being undefined.
std::int32_t Wrap(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

}  // namespace

// ---- reports ------------------------------------------------------------------------------------

void UserDataBase::SetUserPropertySink(UserPropertySink sink) { Sink() = std::move(sink); }

void UserDataBase::SetUserProperty(const std::string& title, const std::string& value) {
  try {
    std::string lower = title;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An empty std::function tests false, and calling one throws std::bad_function_call, so this
    // test also picks the analytics client.
    if (Sink())
      Sink()(lower, value);
    else
      FirebaseManager::SetUser(lower, value);
  } catch (const std::exception& e) {
    Log::Exception(e, "SetUserProperty " + title);
  }
}

void UserDataBase::SetUserProperty(const std::string& title, std::int64_t value) {
  SetUserProperty(title, std::to_string(value));
}
void UserDataBase::SetUserProperty(const std::string& title, std::int32_t value) {
  SetUserProperty(title, std::to_string(value));
}
void UserDataBase::SetUserProperty(const std::string& title, bool value) {
  SetUserProperty(title, std::string(value ? "True" : "False"));
}

// ---- plain reported values ----------------------------------------------------------------------

void UserDataBase::SetIsNew(bool value) {
  // The field starts as false, so SetIsNew(false) on a fresh profile reports nothing.
  if (value == _isNew) return;
  _isNew = value;
  SetUserProperty("is_new", value);
}

void UserDataBase::SetVersionInstall(std::int32_t value) {
  // Only equality is checked here: unlike the counters, a version may be set to 0 or below.
  if (value == _versionInstall) return;
  _versionInstall = value;
  SetUserProperty("version_install", value);
}

void UserDataBase::SetVersionCurrent(std::int32_t value) {
  if (value == _versionCurrent) return;
  _versionCurrent = value;
  SetUserProperty("version_current", value);
}

// ---- counters -----------------------------------------------------------------------------------

void UserDataBase::SetSession(std::int32_t value) {
  // The value is the new total, not an increment, and it may go down: from 5, a 3 is stored while
  // a 0 is ignored.
  if (value <= 0 || value == _session) return;
  _session = value;
  SetUserProperty("session", value);
}

void UserDataBase::SetTotalPlay(std::int64_t value) {
  if (value <= 0 || value == _totalPlay) return;
  _totalPlay = value;
  SetUserProperty("total_play", value);
}

void UserDataBase::SetTotalTimePlay(std::int64_t value) {
  if (value <= 0 || value == _totalTimePlay) return;
  _totalTimePlay = value;
  // Reaches analytics as "total_timeplay", because SetUserProperty lower-cases the title.
  SetUserProperty("total_timePlay", value);
}

void UserDataBase::SetAdInterstitial(std::int64_t value) {
  if (value <= 0 || value == _adInterstitial) return;
  _adInterstitial = value;
  SetUserProperty("ad_interstitial", value);
  // adTotal() is computed from the fields, so the store must come first: with 2 rewarded ads,
  // going from 4 to 5 interstitials reports 7.
  SetUserProperty("ad_total", adTotal());
}

void UserDataBase::SetAdRewarded(std::int64_t value) {
  if (value <= 0 || value == _adRewarded) return;
  _adRewarded = value;
  SetUserProperty("ad_rewarded", value);
  SetUserProperty("ad_total", adTotal());
}

void UserDataBase::SetAdBanner(std::int64_t value) {
  if (value <= 0 || value == _adBanner) return;
  _adBanner = value;
  SetUserProperty("ad_banner", value);
}

// ---- currencies ---------------------------------------------------------------------------------

void UserDataBase::ChangeCurrency(std::int32_t value, std::int32_t& balance, std::int32_t& earn,
                                  std::int32_t& spend, const CurrencyNames& names,
                                  const Event<std::int32_t, std::int32_t>& changed) {
  // A balance going from 100 to 70 adds 30 to spend and raises the event with (30, 70); going from
  // 70 to 100 adds 30 to earn and raises (30, 100). The size carries no direction.
  if (value == balance) return;
  std::int32_t change = 0;
  if (value < balance) {
    // The subtraction runs in 64 bits because the distance between two 32-bit balances may not fit
    // in 32; Wrap then cuts it back.
    change = Wrap(std::int64_t{balance} - value);
    spend = Wrap(std::int64_t{spend} + change);
    SetUserProperty(names.spend, spend);
  } else {
    change = Wrap(std::int64_t{value} - balance);
    earn = Wrap(std::int64_t{earn} + change);
    SetUserProperty(names.earn, earn);
  }
  // The balance is stored before the event, so a listener that reads it sees the new value.
  balance = value;
  SetUserProperty(names.balance, balance);
  if (!changed.Empty()) changed(change, balance);
}

void UserDataBase::SetTotalSoftCurrency(std::int32_t value) {
  // The order must match CurrencyNames: spend, earn, balance.
  static const CurrencyNames names{"soft_currency_spend", "soft_currency_earn", "soft_currency"};
  ChangeCurrency(value, _totalSoftCurrency, _totalSoftEarn, _totalSoftSpend, names, OnSoftCurrencyChanged);
}

void UserDataBase::SetTotalHardCurrency(std::int32_t value) {
  static const CurrencyNames names{"hard_currency_spend", "hard_currency_earn", "hard_currency"};
  ChangeCurrency(value, _totalHardCurrency, _totalHardEarn, _totalHardSpend, names, OnHardCurrencyChanged);
}

// ---- A/B group ----------------------------------------------------------------------------------

std::mt19937& UserDataBase::Random() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

// Restarts the shared generator, so the same seed repeats the same run of draws, whichever profile
// makes them.
void UserDataBase::SeedRandom(std::uint32_t seed) { Random().seed(seed); }

std::string UserDataBase::abTesting() {
  // An empty stored string counts as no group, the same test SetAbTesting uses.
  if (!_abTesting || _abTesting->empty()) {
    static const char* const kGroups[] = {"A", "B", "C"};
    // Both bounds are inclusive, so 0 to 2 must match the three entries of kGroups.
    std::uniform_int_distribution<int> draw(0, 2);
    _abTesting = kGroups[draw(Random())];
    SetUserProperty("ab_testing", *_abTesting);
  }
  return *_abTesting;
}

void UserDataBase::SetAbTesting(const std::string& value) {
  // The first non-empty group wins; the text itself is not checked against A, B and C.
  if (value.empty() || (_abTesting && !_abTesting->empty())) return;
  if (value != _abTesting) SetUserProperty("ab_testing", value);
  _abTesting = value;
}

}  // namespace Base
