/*
 * Offers the player a new app version and passes the choice or the update's outcome to one stored
 * callback. DOShow stores that callback, opens the panel and waits frame by frame until the panel
 * is hidden. The update button chains CheckForUpdate into UpdateApp; the later button reports and
 * closes at once. The wait learns of the end from the panel's active state alone, so a path that
 * ends the prompt has to go through Hide.
 */
#include "services/InAppUpdate.h"

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/Widgets.h"
#include "services/FirebaseManager.h"

// The default prompt: a dimmed screen with a card holding a title, the status line and the two
// buttons, above every other canvas.
void InAppUpdate::BuildPanel() {
  // A Canvas already on the object is kept with its own sorting order; 900 is given just to one
  // created here.
  if (!GetComponent<Canvas>()) gameObject()->AddComponent<Canvas>()->sortingOrder = 900;
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();

  Image* dim = UiBuilder::MakePanel(this, "Content", UiFill(), UiColor(0x000000B3));
  // The dimmed backdrop is the root that gets switched on and off, so the card and its buttons,
  // being its children, go with it.
  content = dim->gameObject();
  Image* card = UiBuilder::MakePanel(dim, "Card", {UiAnchor::Center, {0, 0}, {820, 480}}, UiBuilder::kPanelColor, 28);
  UiBuilder::MakeLabel(card, "Title", "A new version is available!", {UiAnchor::Top, {0, -40}, {760, 80}}, 48)->bold =
      true;
  UiBuilder::MakeLabel(card, "Message", "Update now to get the latest cars and levels.",
                       {UiAnchor::Top, {0, -130}, {760, 60}}, 32);
  updateStatus = UiBuilder::MakeLabel(card, "Status", kWaitingText, {UiAnchor::Center, {0, 10}, {760, 50}}, 28,
                                      TextAnchor::MiddleCenter, UiColor(0xC8CCD6FF));
  // The button centres lie 340 apart (170 to either side) and each is 300 wide, which leaves a gap
  // of 40 between them.
  updateButton = UiBuilder::MakeButton(card, "UpdateButton", "UPDATE", {UiAnchor::Bottom, {170, 60}, {300, 96}},
                                       UiColor(0x27A844FF));
  laterButton = UiBuilder::MakeButton(card, "LaterButton", "LATER", {UiAnchor::Bottom, {-170, 60}, {300, 96}},
                                      UiColor(0x7A7F8CFF));
}

void InAppUpdate::Awake() {
  GameObject::DontDestroyOnLoad(gameObject());
  if (!content) BuildPanel();
  // Attached after BuildPanel so that the handlers reach the buttons it made as well as ones
  // assigned beforehand.
  if (updateButton) updateButton->onClick.Add([this] { OnClickUpdate(); });
  if (laterButton) laterButton->onClick.Add([this] { OnClickLater(); });
}

void InAppUpdate::Start() {
  // DOShow has to come after this: a panel opened earlier would be hidden here and its wait would
  // end.
  if (content) content->SetActive(false);
  if (updateStatus) updateStatus->text = kWaitingText;
}

// The check and update callbacks hold a raw `this`, so the coroutines that would call them must
// not outlive the object.
void InAppUpdate::OnDestroy() { StopAllCoroutines(); }

bool InAppUpdate::IsShown() const { return content && content->activeSelf(); }

void InAppUpdate::SetButtonsInteractable(bool interactable) {
  if (updateButton) updateButton->interactable = interactable;
  if (laterButton) laterButton->interactable = interactable;
}

void InAppUpdate::Hide() {
  if (content) content->SetActive(false);
}

void InAppUpdate::Report(const std::string& outcome) {
  // Calling an empty std::function throws, so an outcome nobody listens for is dropped.
  if (OnUpdateError) OnUpdateError(outcome);
}

Routine InAppUpdate::DOShow(std::function<void(const std::string&)> onUpdateError, bool forceUpdate) {
  FirebaseManager::LogEvent("iau_show");
  OnUpdateError = std::move(onUpdateError);
  // Set in both directions, so an unforced prompt brings back the button that a forced one hid.
  if (laterButton) laterButton->gameObject()->SetActive(!forceUpdate);
  if (content) content->SetActive(true);
  // The prompt may go away with its scene while a caller waits on it.
  Ref<InAppUpdate> self(this);
  while (self && self->IsShown()) co_await NextFrame();
}

void InAppUpdate::OnClickUpdate() {
  FirebaseManager::LogEvent("iau_click_update");
  if (updateStatus) updateStatus->text = kGettingText;
  SetButtonsInteractable(false);
  // Ends a check or update still running here, so its callback cannot report beside the new one.
  StopAllCoroutines();
  StartCoroutine(CheckForUpdate([this](bool available) {
    if (!available) {
      Report("not_available");
      Hide();
      return;
    }
    StartCoroutine(UpdateApp([this](const std::string& error) {
      Report(error);
      // An empty text means success and closes the prompt; an error such as "Not support platform"
      // leaves it open with both buttons usable for another try.
      if (error.empty())
        Hide();
      else
        SetButtonsInteractable(true);
    }));
  }));
}

void InAppUpdate::OnClickLater() {
  FirebaseManager::LogEvent("iau_click_later");
  SetButtonsInteractable(false);
  Report("later");
  Hide();
}

Routine InAppUpdate::CheckForUpdate(std::function<void(bool)> isAvaiable) {
  // The store's update service is not connected: on Android the check gives no answer.
  if (Application::platform() == RuntimePlatform::Android) co_return;
  if (updateButton) updateButton->interactable = false;
  Log::Warning(TAG + "NOT SUPPORT PLATFORM");
  if (isAvaiable) isAvaiable(false);
}

Routine InAppUpdate::UpdateApp(std::function<void(const std::string&)> onUpdateError) {
  // Puts the answer at least a frame after the start, outside the call that started the coroutine.
  co_await NextFrame();
  Log::Warning(TAG + "NOT SUPPORT PLATFORM");
  if (onUpdateError) onUpdateError("Not support platform");
}
