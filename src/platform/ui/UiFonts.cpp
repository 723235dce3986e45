#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/ui/UiImGui.h"

namespace {

struct FontSlot {
  ImFont* font = nullptr;
  float size = 0;
  bool bold = false;
  bool cjk = false;
};

struct FontSet {
  ImGuiContext* context = nullptr;  // the context the slots belong to
  std::vector<FontSlot> slots;      // by size
  bool cjkDeferred = false;         // the Japanese glyphs were left out until needed
  bool cjkAsked = false;            // and text has asked for one since
  bool cjkForced = false;           // the next build includes them
  bool cjkPartial = false;          // built with the asked-for characters alone
  // Characters text asked for that the Latin fonts lack. Outside Japanese (a language menu
  // naming itself) only these are built, not the thousands of the full set.
  std::set<ImWchar> cjkWanted;
  bool ready() const { return context && context == ImGui::GetCurrentContext() && !slots.empty(); }
};

FontSet& Fonts() {
  static FontSet set;
  return set;
}

// Drops the slots; what text has asked for so far is kept for the next build.
void ForgetFonts() {
  FontSet& set = Fonts();
  bool forced = set.cjkForced;
  std::set<ImWchar> wanted = std::move(set.cjkWanted);
  set = FontSet{};
  set.cjkForced = forced;
  set.cjkWanted = std::move(wanted);
}

// Latin for English, French and Spanish, typographic punctuation, and the symbols labels use.
// Rarer letters are built in when text asks for them (from the CJK font, which has them).
const ImWchar kLatinRanges[] = {
    0x0020, 0x007E,  // Basic Latin
    0x00A0, 0x00FF,  // Latin-1
    0x0152, 0x0153,  // French oe ligatures
    0x0178, 0x0178,  // French capital y with diaeresis
    0x2010, 0x205E,  // dashes, quotes, ellipsis
    0x20A0, 0x20BF,  // currency
    0x2190, 0x2193,  // arrows
    0x2605, 0x2606,  // stars
    0x266A, 0x266B,  // notes
    0x2713, 0x2717,  // check and cross marks
    0,
};

// A font file mapped read-only: the atlas reads only the tables and outlines of the glyphs it
// builds, so only those pages are ever loaded (a few of the CJK font's 19.5 MB). The atlas
// borrows the bytes while it builds; once built it keeps the glyphs alone.
class FontBytes {
 public:
  FontBytes() = default;
  explicit FontBytes(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
      void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        data_ = p;
        size_ = static_cast<std::size_t>(st.st_size);
      }
    }
    ::close(fd);
  }
  FontBytes(FontBytes&& o) noexcept : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
  FontBytes& operator=(FontBytes&& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    return *this;
  }
  FontBytes(const FontBytes&) = delete;
  FontBytes& operator=(const FontBytes&) = delete;
  ~FontBytes() {
    if (data_) ::munmap(data_, size_);
  }
  void* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

std::optional<std::filesystem::path> FindFont(const std::vector<std::filesystem::path>& candidates) {
  std::error_code ec;
  for (const auto& p : candidates)
    if (std::filesystem::is_regular_file(p, ec)) return p;
  return std::nullopt;
}

// The game's own copy under content/fonts comes first, then the system's packages.
std::vector<std::filesystem::path> Candidates(const char* file, std::initializer_list<const char*> systemDirs) {
  std::vector<std::filesystem::path> out{Resources::ContentPath(std::string("fonts/") + file)};
  for (const char* dir : systemDirs) out.push_back(std::filesystem::path(dir) / file);
  return out;
}

ImFont* AddFont(const FontBytes& bytes, float size, const ImWchar* ranges, bool merge, int fontNo,
                int oversample) {
  ImFontConfig cfg;
  cfg.MergeMode = merge;
  cfg.FontNo = fontNo;
  cfg.OversampleH = oversample;
  cfg.OversampleV = 1;
  // Borrowed bytes would be copied whole for every size; handed over they are not, and the
  // atlas is told right after that they stay ours (LoadedFiles unmaps them).
  cfg.FontDataOwnedByAtlas = true;
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  ImFont* font = atlas.AddFontFromMemoryTTF(bytes.data(), static_cast<int>(bytes.size()), size, &cfg, ranges);
  atlas.ConfigData.back().FontDataOwnedByAtlas = false;
  return font;
}

// The Japanese glyphs to build: all of them while the game is in Japanese or when nothing is
// left to wait for, else only the characters text asked for; null when there are none.
const ImWchar* CjkRanges(const FontOptions& o, ImVector<ImWchar>& storage) {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  Fonts().cjkPartial = o.cjkWhenNeeded && Localization::CurrentLanguage() != "Japanese";
  if (!Fonts().cjkPartial) return atlas.GetGlyphRangesJapanese();
  ImFontGlyphRangesBuilder builder;
  for (ImWchar c : Fonts().cjkWanted) builder.AddChar(c);
  builder.BuildRanges(&storage);
  return storage.Size > 1 ? storage.Data : nullptr;
}

struct LoadedFiles {
  FontBytes regular, bold, cjk;
};

// Adds every slot to the atlas and builds it; false when the atlas does not build.
bool BuildAtlas(const FontOptions& o, const LoadedFiles& files, bool withCjk) {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  atlas.Clear();
  atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  FontSet& set = Fonts();
  set.slots.clear();
  std::vector<float> sizes = o.sizes;
  if (withCjk) sizes.insert(sizes.end(), o.cjkSizes.begin(), o.cjkSizes.end());
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  ImVector<ImWchar> cjkStorage;
  const ImWchar* cjkRanges = withCjk ? CjkRanges(o, cjkStorage) : nullptr;
  for (float size : sizes) {
    // Oversampling sharpens small text; large glyphs do not need it.
    int oversample = size < 24 ? 2 : 1;
    FontSlot slot{AddFont(files.regular, size, kLatinRanges, false, 0, oversample), size, false, false};
    bool cjkHere = cjkRanges && std::find(o.cjkSizes.begin(), o.cjkSizes.end(), size) != o.cjkSizes.end();
    if (cjkHere) {
      AddFont(files.cjk, size, cjkRanges, true, 0, 1);
      slot.cjk = true;
    }
    set.slots.push_back(slot);
    if (o.bold && !files.bold.empty())
      set.slots.push_back({AddFont(files.bold, size, kLatinRanges, false, 0, oversample), size, true, false});
  }
  if (atlas.Build()) {
    // The glyphs are in the atlas now; the fonts' bytes are not needed any more.
    atlas.ClearInputData();
    return true;
  }
  atlas.Clear();
  set.slots.clear();
  return false;
}

}  // namespace

namespace uiimgui {

const ImFont* PickFont(char32_t c, float size, bool bold, bool& fakeBold) {
  FontSet& set = Fonts();
  fakeBold = false;
  if (!ImGui::GetCurrentContext()) return nullptr;
  if (!set.ready()) {
    fakeBold = bold;
    return ImGui::GetFont();
  }
  auto nearest = [&](auto&& accept) -> const FontSlot* {
    const FontSlot* best = nullptr;
    float bestScore = 0;
    for (const FontSlot& s : set.slots) {
      if (!accept(s)) continue;
      // Scaling down looks better than scaling up, so larger sizes count a little nearer.
      float ratio = s.size >= size ? s.size / size * 0.8f : size / s.size;
      if (!best || ratio < bestScore) {
        best = &s;
        bestScore = ratio;
      }
    }
    return best;
  };
  const FontSlot* slot = nearest([&](const FontSlot& s) { return s.bold == bold; });
  if (!slot) {
    slot = nearest([](const FontSlot& s) { return !s.bold; });
    fakeBold = bold;
  }
  if (!slot) return ImGui::GetFont();
  auto wc = static_cast<ImWchar>(c <= 0xFFFF ? c : 0xFFFD);
  if (c >= 0x80 && !slot->font->FindGlyphNoFallback(wc)) {
    if (const FontSlot* cjk = nearest([](const FontSlot& s) { return s.cjk; });
        cjk && cjk->font->FindGlyphNoFallback(wc)) {
      fakeBold = bold;
      return cjk->font;
    }
    // Asked once: a character no font has does not build the atlas again and again.
    if (set.cjkWanted.insert(wc).second) set.cjkAsked = true;
  }
  return slot->font;
}

namespace {
// Measures without a context fall back to the fixed proportions.
const FallbackTextMetrics& Fallback() {
  static const FallbackTextMetrics fallback;
  return fallback;
}
}  // namespace

float ImGuiTextMetrics::Advance(char32_t c, float size, bool bold) const {
  if (!ImGui::GetCurrentContext()) return Fallback().Advance(c, size, bold);
  bool fake = false;
  const ImFont* f = PickFont(c, size, bold, fake);
  if (!f || f->FontSize <= 0) return size * 0.5f;
  auto wc = static_cast<ImWchar>(c <= 0xFFFF ? c : 0xFFFD);
  return f->GetCharAdvance(wc) * size / f->FontSize;
}

float ImGuiTextMetrics::Ascent(float size) const {
  if (!ImGui::GetCurrentContext()) return Fallback().Ascent(size);
  bool fake = false;
  const ImFont* f = PickFont('A', size, false, fake);
  return f && f->FontSize > 0 ? f->Ascent * size / f->FontSize : size * 0.8f;
}

float ImGuiTextMetrics::Descent(float size) const {
  if (!ImGui::GetCurrentContext()) return Fallback().Descent(size);
  bool fake = false;
  const ImFont* f = PickFont('A', size, false, fake);
  return f && f->FontSize > 0 ? -f->Descent * size / f->FontSize : size * 0.2f;
}

const ImGuiTextMetrics& DrawMetrics() {
  static const ImGuiTextMetrics metrics;
  return metrics;
}

}  // namespace uiimgui

void UiSystem::InitFonts() { InitFonts(FontOptions{}); }

void UiSystem::InitFonts(const FontOptions& options) {
  bool cjkNow = !options.cjkWhenNeeded || Fonts().cjkAsked || Fonts().cjkForced;
  ResetFonts();
  Fonts().cjkForced = cjkNow && options.cjkWhenNeeded;
  if (!ImGui::GetCurrentContext()) {
    Log::Warning("[UI] InitFonts: no ImGui context; text uses the default font");
    return;
  }
  LoadedFiles files;
  const std::initializer_list<const char*> dejavu = {"/usr/share/fonts/truetype/dejavu"};
  auto pick = [](const std::filesystem::path& given, std::optional<std::filesystem::path> found) {
    return given.empty() ? found : std::optional<std::filesystem::path>(given);
  };
  auto regular = pick(options.regularFile, FindFont(Candidates("DejaVuSans.ttf", dejavu)));
  auto bold = pick(options.boldFile, FindFont(Candidates("DejaVuSans-Bold.ttf", dejavu)));
  auto cjk = pick(options.cjkFile, FindFont(Candidates("NotoSansCJK-Regular.ttc",
                                                       {"/usr/share/fonts/opentype/noto", "/usr/share/fonts/noto-cjk",
                                                        "/usr/share/fonts/google-noto-cjk",
                                                        "/usr/share/fonts/opentype/noto-cjk"})));
  auto name = [](const std::optional<std::filesystem::path>& p, const char* fallback) {
    return p ? p->string() : std::string(fallback);
  };
  if (regular) files.regular = FontBytes(*regular);
  if (files.regular.empty() || options.sizes.empty()) {
    if (files.regular.empty()) Log::Warning("[UI] Font " + name(regular, "DejaVuSans.ttf") + " not found; using ImGui's default font");
    else Log::Warning("[UI] No font sizes asked for; using ImGui's default font");
    ImGui::GetIO().Fonts->AddFontDefault();
    return;
  }
  if (options.bold) {
    if (bold) files.bold = FontBytes(*bold);
    if (files.bold.empty()) Log::Warning("[UI] Font " + name(bold, "DejaVuSans-Bold.ttf") + " not found; bold is drawn thicker");
  }
  if (options.cjk && !cjkNow) {
    Fonts().cjkDeferred = true;
  } else if (options.cjk) {
    if (cjk) files.cjk = FontBytes(*cjk);
    if (files.cjk.empty())
      Log::Warning("[UI] Font " + name(cjk, "NotoSansCJK-Regular.ttc") + " not found; Japanese text cannot be shown");
  }
  Fonts().context = ImGui::GetCurrentContext();
  bool withCjk = options.cjk && !files.cjk.empty() && !options.cjkSizes.empty();
  if (!BuildAtlas(options, files, withCjk)) {
    if (withCjk) Log::Warning("[UI] Font atlas with the Japanese font failed to build; building without it");
    if (!withCjk || !BuildAtlas(options, files, false)) {
      Log::Warning("[UI] Font atlas failed to build; using ImGui's default font");
      ImGui::GetIO().Fonts->AddFontDefault();
      ForgetFonts();
      return;
    }
  }
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  ImGui::GetIO().FontDefault = Fonts().slots.front().font;
  Log::Info("[UI] Fonts loaded: " + std::to_string(Fonts().slots.size()) + " faces, atlas " +
            std::to_string(atlas.TexWidth) + "x" + std::to_string(atlas.TexHeight));
  SetActiveTextMetrics(&uiimgui::DrawMetrics());
}

void UiSystem::ResetFonts() {
  ForgetFonts();
  SetActiveTextMetrics(nullptr);
}

bool UiSystem::fontsReady() { return Fonts().ready(); }

bool UiSystem::fontsStale() { return (Fonts().cjkDeferred || Fonts().cjkPartial) && Fonts().cjkAsked; }
