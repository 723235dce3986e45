/*
 * Lets the player choose the game's language and keeps the choice between starts. A click goes
 * from a language button to the popup's SetLanguage, which switches the string table, stores the
 * name and redraws the ticks. ApplyStored reads that name back, and a small component opens the
 * popup on the first start. The name from LanguageName ties it together: it is compared with the
 * current language, looked up in the string table and written to the settings.
 */
#include "menus/LanguagePopup.h"

#include "Base/UIAnim.h"
#include "menus/LanguageTextRefresh.h"
#include "menus/MenuWidgets.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/store/Storage.h"
#include "platform/ui/Widgets.h"
#include "presentation/UiTheme.h"

using namespace MenuWidgets;

namespace {

constexpr glm::vec2 kCard{900, 700};
// Sets which languages are offered and in what order, top to bottom. A new one needs an entry here
// and a case in both OwnNameId and LanguageName.
constexpr ELanguage kChoices[] = {ELanguage::English, ELanguage::French, ELanguage::Japanese, ELanguage::Spanish};

// Each language under its own name, as a player looking for it expects to read it.
const char* OwnNameId(ELanguage language) {
  switch (language) {
    case ELanguage::English: return "LANGUAGE_NAME_ENGLISH";
    case ELanguage::French: return "LANGUAGE_NAME_FRENCH";
    case ELanguage::Japanese: return "LANGUAGE_NAME_JAPANESE";
    case ELanguage::Spanish: return "LANGUAGE_NAME_SPANISH";
    default: return "";
  }
}

}  // namespace

// These names are stored in the settings and matched against the string table, so they are keys,
// not display text. Changing one would make a choice already kept under the old name
// unrecognisable.
const char* LanguageName(ELanguage language) {
  switch (language) {
    case ELanguage::None: return "None";
    case ELanguage::English: return "English";
    case ELanguage::French: return "French";
    case ELanguage::Japanese: return "Japanese";
    case ELanguage::Spanish: return "Spanish";
  }
  // Reached only by a value outside the enum, since every enumerator has its case above.
  return "None";
}

// Installs the text refresh before the early return, so it is in place even when no language has
// been kept. A kept name that cannot be set is logged and left in the settings, and the language
// does not change.
void LanguageSetting::ApplyStored() {
  LanguageTextRefresh::Install();
  if (!SettingsStore::HasKey(kKey)) return;
  std::string name = SettingsStore::GetString(kKey);
  if (!Localization::SetCurrentLanguage(name)) Log::Warning("[Language] the kept language " + name + " is not there");
}

// ---- SelectLanguageBtn -------------------------------------------------------------------------

void SelectLanguageBtn::Awake() {
  // Looks on its own object only when no button has been assigned.
  if (!btn) btn = GetComponent<Button>();
}

void SelectLanguageBtn::OnEnable() {
  // The token guards against a second subscription; 0 means none.
  if (btn && !clickToken_) clickToken_ = btn->onClick.Add([this] { SelectLanguage(); });
}

void SelectLanguageBtn::OnDisable() {
  if (Engine::tearingDown()) return;  // the button may be gone already
  if (btn && clickToken_) btn->onClick.Remove(clickToken_);
  clickToken_ = 0;
}

void SelectLanguageBtn::SelectLanguage() {
  if (popup) popup->SetLanguage(language);
}

// Sets both states, on and off, so refreshing all buttons also takes the tick and the focus away
// from the language used before.
void SelectLanguageBtn::SetTickIcon(bool isLanguageSelected) {
  if (tickIcon) tickIcon->sprite = isLanguageSelected ? tickOn : tickOff;
  // The focus opens on the language in use.
  if (btn) btn->isDefault = isLanguageSelected;
}

// ---- PopupSelectLanguageController -------------------------------------------------------------

PopupSelectLanguageController* PopupSelectLanguageController::Build(UiParent parent) {
  Image* card = nullptr;
  UIAnim* anim = MakePopup(parent, "PopupSelectLanguage", kCard, &card);
  auto* c = anim->gameObject()->AddComponent<PopupSelectLanguageController>();
  c->anim = anim;
  MakeTitle(card, "Title", Tr("LANGUAGE_TITLE"), {UiAnchor::Top, {0, -36}, {kCard.x - 80, 90}});
  // Rows are 700 wide on the 900 card, leaving 100 on each side.
  const glm::vec2 row{kCard.x - 200, 90};
  float y = -150;
  for (ELanguage language : kChoices) {
    Button* button = MakeButton(card, std::string("Button") + LanguageName(language), Tr(OwnNameId(language)),
                                {UiAnchor::Top, {0, y}, row}, ButtonKind::Plain);
    auto* choice = button->gameObject()->AddComponent<SelectLanguageBtn>();
    choice->btn = button;
    choice->language = language;
    choice->popup = c;
    // Starts with the empty tick; ActiveTick puts the right one in before the popup is shown.
    choice->tickIcon = UiBuilder::MakeImage(button, "Tick", choice->tickOff, {UiAnchor::Right, {-24, 0}, {56, 56}},
                                            UiTheme::kPositive);
    // Lets clicks on the tick through to the button it lies on.
    choice->tickIcon->raycastTarget = false;
    c->buttons.push_back(choice);
    y -= row.y + UiTheme::kGap;
  }
  c->closeBtn = MakeCancelButton(card, "ButtonLanguageClose", Tr("COMMON_CLOSE"), {UiAnchor::Bottom, {0, 36}, UiTheme::kButtonSize});
  anim->SetActive(false);
  return c;
}

// Null when the current language is not one of those offered.
SelectLanguageBtn* PopupSelectLanguageController::GetBtnCurrentLanguage() const {
  const std::string& current = Localization::CurrentLanguage();
  for (SelectLanguageBtn* b : buttons)
    if (b && current == LanguageName(b->language)) return b;
  return nullptr;
}

// A language missing from the string table is neither set nor stored. Otherwise the switch comes
// before ActiveTick, which reads the current language back to place the tick. The popup stays
// open.
void PopupSelectLanguageController::SetLanguage(ELanguage language) {
  const char* name = LanguageName(language);
  if (!Localization::HasLanguage(name)) return;  // the ticks stay as they were
  Localization::SetCurrentLanguage(name);
  SettingsStore::SetString(LanguageSetting::kKey, name);
  ActiveTick();
}

void PopupSelectLanguageController::ActiveTick() {
  const std::string& current = Localization::CurrentLanguage();
  for (SelectLanguageBtn* b : buttons)
    if (b) b->SetTickIcon(current == LanguageName(b->language));
}

// Selecting the current language again also writes it to the settings. ActiveTick still has to
// follow, since SetLanguage does not run when no button matches and may return early.
void PopupSelectLanguageController::Start() {
  if (SelectLanguageBtn* b = GetBtnCurrentLanguage()) SetLanguage(b->language);
  ActiveTick();
}

void PopupSelectLanguageController::Show(std::function<void()> onHidden) {
  // Refreshed at each opening, in case the language was changed elsewhere since the last one.
  ActiveTick();
  if (anim) anim->Show({}, {}, std::move(onHidden));
}

void PopupSelectLanguageController::Hide() {
  if (anim) anim->Hide();
}

void PopupSelectLanguageController::OnEnable() {
  if (closeBtn && !closeToken_) closeToken_ = closeBtn->onClick.Add([this] { Hide(); });
}

void PopupSelectLanguageController::OnDisable() {
  if (Engine::tearingDown()) return;  // the button may be gone already
  if (closeBtn && closeToken_) closeBtn->onClick.Remove(closeToken_);
  closeToken_ = 0;
}

// ---- ShowLocallizationFirstTime ----------------------------------------------------------------

bool ShowLocallizationFirstTime::IsFirstTime() { return SettingsStore::GetInt(kKey, 0) == 0; }

// The mark is stored when the popup opens, not when a language is picked, so a player who closes
// it without choosing is not asked again at the next start.
void ShowLocallizationFirstTime::Start() {
  if (!IsFirstTime()) return;
  // An unset std::function throws when called, so it is tested first.
  PopupSelectLanguageController* popup = settingLocalizationTf ? settingLocalizationTf() : nullptr;
  if (popup) popup->Show();
  SettingsStore::SetInt(kKey, 1);
}
