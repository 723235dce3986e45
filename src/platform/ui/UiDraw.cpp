/*
 * Draws the UI canvases into ImGui's background draw list. UiSystem::Draw first updates the
 * layout, then walks the root canvases in sorted order with a DrawVisitor, whose Enter paints a
 * node's images, texts, toggles and sliders and opens its mask, and whose Leave closes that mask.
 * Shapes are computed in canvas units with y up, and a PixelMap for each canvas turns them into
 * ImGui's y-down display coordinates at the last step; text is laid out in display units from the
 * start. The focus ring comes after the canvases, so it lies on top.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/ui/ImageFill.h"
#include "platform/ui/UiImGui.h"
#include "platform/ui/UiWalk.h"

namespace {

ImU32 Col(glm::vec4 c, float alpha) {
  // Clamps first, since a tint can push a channel above 1, then rounds to the nearest step: 0.5
  // becomes 128.
  auto ch = [](float v) { return static_cast<ImU32>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a * alpha));
}

ImTextureID Tex(const UiTexture& t) { return reinterpret_cast<ImTextureID>(t.id); }

// Canvas units (y up) to ImGui's coordinates (y down, points of the display).
struct PixelMap {
  float scale = 1, sx = 1, sy = 1, screenH = 0;
  // Goes from canvas units to screen pixels, flips y, then goes to display points. With scale 2, a
  // screen height of 1080 and sx = sy = 0.5, the point (100, 40) lands at (100, 500).
  ImVec2 P(glm::vec2 c) const { return {c.x * scale * sx, (screenH - c.y * scale) * sy}; }
  void Rect(const UiRect& r, ImVec2& topLeft, ImVec2& bottomRight) const {
    // With y up, the top edge is y + height; after the flip it has the smaller y, as ImGui expects
    // of the first corner.
    topLeft = P({r.x, r.y + r.height});
    bottomRight = P({r.x + r.width, r.y});
  }
  UiRect Pixels(const UiRect& r) const {
    ImVec2 a, b;
    Rect(r, a, b);
    return {a.x, a.y, b.x - a.x, b.y - a.y};
  }
  // Lengths such as radii use the vertical ratio alone, so a corner stays round.
  float Len(float units) const { return units * scale * sy; }
};

PixelMap MapFor(const Canvas& canvas) {
  PixelMap m;
  m.scale = canvas.ScaleFactor();
  m.screenH = static_cast<float>(Screen::height());
  const ImGuiIO& io = ImGui::GetIO();
  // A zero screen or display size leaves both ratios at 1 instead of dividing by zero.
  if (Screen::width() > 0 && Screen::height() > 0 && io.DisplaySize.x > 0 && io.DisplaySize.y > 0) {
    m.sx = io.DisplaySize.x / static_cast<float>(Screen::width());
    m.sy = io.DisplaySize.y / static_cast<float>(Screen::height());
  }
  return m;
}

// The largest rectangle of the given aspect centred in `r`.
UiRect FitAspect(const UiRect& r, float aspect) {
  if (aspect <= 0 || r.height <= 0) return r;
  // A 200 x 100 rectangle with aspect 1 is too wide, so it becomes 100 x 100, moved right by 50.
  if (r.width / r.height > aspect) {
    float w = r.height * aspect;
    return {r.x + (r.width - w) / 2, r.y, w, r.height};
  }
  float h = r.width / aspect;
  return {r.x, r.y + (r.height - h) / 2, r.width, h};
}

// uv in the picture's 0..1 square with v up, as the fills compute it, to ImGui's v-down uv.
ImVec2 Uv(glm::vec2 uv) { return {uv.x, 1 - uv.y}; }

// Paints one canvas node by node. Leave must be called just for nodes whose Enter returned true:
// Enter can refuse a masking node before it pushes a clip rectangle, and Leave would then pop one
// that isn't there.
class DrawVisitor {
 public:
  DrawVisitor(ImDrawList* dl, PixelMap map) : dl_(dl), map_(map) {}

  bool Enter(UiNode& n) {
    if (n.alpha <= 0) return false;
    if (n.clipped && (n.clip.width <= 0 || n.clip.height <= 0)) return false;
    // A separate pass before drawing, so that the tint is known even when the graphic comes before
    // its Selectable in the component list. With several enabled Selectables the last one decides.
    for (auto& c : n.object->components()) {
      auto* s = dynamic_cast<Selectable*>(c.get());
      if (!s || !s->enabled()) continue;
      n.tintTarget = s->targetGraphic ? s->targetGraphic.get() : n.object->GetComponent<Graphic>();
      n.tint = s->StateTint();
    }
    for (auto& c : n.object->components()) {
      if (!c->enabled() || c->IsDestroyRequested()) continue;
      if (auto* img = dynamic_cast<Image*>(c.get())) DrawImage(n, *img);
      else if (auto* text = dynamic_cast<Text*>(c.get())) DrawText(n, *text);
      else if (auto* toggle = dynamic_cast<Toggle*>(c.get())) DrawToggle(n, *toggle);
      else if (auto* slider = dynamic_cast<Slider*>(c.get())) DrawSlider(n, *slider);
    }
    // Pushed after the node's own components are drawn, so the mask cuts what is drawn between
    // here and Leave, not the node itself. The last argument intersects it with the current clip,
    // so nested masks can only narrow the area.
    if (n.masks) {
      UiRect p = map_.Pixels(n.maskRect);
      dl_->PushClipRect({p.x, p.y}, {p.x + p.width, p.y + p.height}, true);
    }
    return true;
  }

  void Leave(const UiNode& n) {
    if (n.masks) dl_->PopClipRect();
  }

 private:
  static glm::vec4 Tinted(const UiNode& n, const Graphic& g) {
    // Compared by address: other graphics keep their plain colour while the widget's state
    // changes.
    return &g == n.tintTarget ? g.color * n.tint : g.color;
  }

  // ---- Images ---------------------------------------------------------------------------------

  void DrawImage(const UiNode& n, const Image& img) {
    glm::vec4 c = Tinted(n, img);
    float alpha = img.rendererAlpha() * n.alpha;
    // This is about half a step of 8-bit alpha, too faint to be seen.
    if (c.a * alpha <= 0.002f) return;
    UiRect r = n.frame.world;
    if (r.width <= 0 || r.height <= 0) return;
    // Without a texture the shapes below are filled with the plain colour.
    const UiTexture* tex = img.sprite.empty() ? nullptr : uiimgui::Texture(img.sprite);
    // Sliced pictures are left out because they are meant to stretch to the whole rectangle.
    if (tex && img.preserveAspect && img.type != Image::Type::Sliced && tex->height > 0)
      r = FitAspect(r, static_cast<float>(tex->width) / static_cast<float>(tex->height));
    ImU32 col = Col(c, alpha);
    // The smaller axis scale keeps the radius modest when an element is stretched unevenly.
    float rounding = map_.Len(img.cornerRadius * std::min(std::abs(n.frame.scale.x), std::abs(n.frame.scale.y)));
    // A full fill falls through to the plain rectangle at the end, and an empty one draws nothing.
    if (img.type == Image::Type::Filled && img.fillAmount() < 1) {
      if (img.fillAmount() <= 0) return;
      if (img.fillMethod == Image::FillMethod::Horizontal || img.fillMethod == Image::FillMethod::Vertical) {
        // A linear fill is still a rectangle, so cropping the rectangle and its uvs together shows
        // part of the picture without squeezing it.
        LinearFill f = LinearFillOf(r, img.fillMethod, img.fillOrigin, img.fillAmount());
        return Rect(f.rect, f.uvMin, f.uvMax, tex, col, rounding);
      }
      return Radial(r, img, tex, col);
    }
    if (img.type == Image::Type::Sliced && tex && img.border != glm::vec4(0))
      return NineSlice(r, img, *tex, col, n.frame.scale);
    Rect(r, {0, 0}, {1, 1}, tex, col, rounding);
  }

  void Rect(const UiRect& r, glm::vec2 uvMin, glm::vec2 uvMax, const UiTexture* tex, ImU32 col, float rounding) {
    ImVec2 a, b;
    map_.Rect(r, a, b);
    if (!tex) return dl_->AddRectFilled(a, b, col, rounding);
    // ImGui wants the uv of the top left corner first, which in v-up terms is the smallest u with
    // the largest v. For the whole picture this gives (0, 0) and (1, 1).
    ImVec2 ua = Uv({uvMin.x, uvMax.y}), ub = Uv({uvMax.x, uvMin.y});
    if (rounding > 0) dl_->AddImageRounded(Tex(*tex), a, b, ua, ub, col, rounding);
    else dl_->AddImage(Tex(*tex), a, b, ua, ub, col);
  }

  void Radial(const UiRect& r, const Image& img, const UiTexture* tex, ImU32 col) {
    // points_ holds the vertices of all the polygons one after another, and counts_ tells how many
    // belong to each, so `at` steps from one polygon to the next.
    RadialFillOf(r, img.fillMethod, img.fillOrigin, img.fillClockwise, img.fillAmount(), points_, counts_);
    std::size_t at = 0;
    for (int count : counts_) {
      const glm::vec2* poly = points_.data() + at;
      at += static_cast<std::size_t>(count);
      if (!tex) {
        // A polygon may have at most 16 corners here, and it must be convex for the fill call
        // below.
        ImVec2 pts[16];
        for (int k = 0; k < count; ++k) pts[k] = map_.P(poly[k]);
        dl_->AddConvexPolyFilled(pts, count, col);
        continue;
      }
      // A textured fan, with uvs from the position inside the rectangle.
      dl_->PushTextureID(Tex(*tex));
      // A fan over n corners has n - 2 triangles: 5 corners need 9 indices and 5 vertices. The
      // writes below must match the reserved counts exactly.
      dl_->PrimReserve((count - 2) * 3, count);
      // Read after PrimReserve, which can restart the vertex numbering, and before PrimWriteVtx,
      // which advances it.
      auto base = static_cast<ImDrawIdx>(dl_->_VtxCurrentIdx);
      for (int k = 0; k < count; ++k) {
        glm::vec2 uv{(poly[k].x - r.x) / r.width, (poly[k].y - r.y) / r.height};
        dl_->PrimWriteVtx(map_.P(poly[k]), Uv(uv), col);
      }
      // Each triangle shares the first corner: (0, 1, 2), (0, 2, 3) and so on.
      for (int k = 1; k + 1 < count; ++k) {
        dl_->PrimWriteIdx(base);
        dl_->PrimWriteIdx(static_cast<ImDrawIdx>(base + k));
        dl_->PrimWriteIdx(static_cast<ImDrawIdx>(base + k + 1));
      }
      dl_->PopTextureID();
    }
  }

  // Corners keep their size; edges stretch one way, the middle both.
  void NineSlice(const UiRect& r, const Image& img, const UiTexture& tex, ImU32 col, glm::vec2 scale) {
    // A multiplier of zero or less counts as 1. A border of 20 with multiplier 2 is 10 canvas
    // units wide, and 15 under a scale of 1.5.
    float ppu = img.pixelsPerUnitMultiplier > 0 ? img.pixelsPerUnitMultiplier : 1;
    glm::vec4 b = img.border / ppu;  // left, bottom, right, top in canvas units
    b.x *= std::abs(scale.x);
    b.z *= std::abs(scale.x);
    b.y *= std::abs(scale.y);
    b.w *= std::abs(scale.y);
    // Borders that don't fit shrink in proportion: 30 + 30 in a width of 40 become 20 + 20, and
    // the middle column has no width left.
    float fitX = b.x + b.z > r.width ? r.width / (b.x + b.z) : 1;
    float fitY = b.y + b.w > r.height ? r.height / (b.y + b.w) : 1;
    float xs[4] = {r.x, r.x + b.x * fitX, r.x + r.width - b.z * fitX, r.x + r.width};
    float ys[4] = {r.y, r.y + b.y * fitY, r.y + r.height - b.w * fitY, r.y + r.height};
    float tw = static_cast<float>(std::max(1, tex.width)), th = static_cast<float>(std::max(1, tex.height));
    // The uvs use the border in texture pixels, untouched by multiplier, scale or fit. A border of
    // 16 in a 64 wide picture cuts at 0.25 and 0.75.
    float us[4] = {0, img.border.x / tw, 1 - img.border.z / tw, 1};
    float vs[4] = {0, img.border.y / th, 1 - img.border.w / th, 1};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        UiRect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
        // Drops the columns and rows that the fit above has squeezed to nothing.
        if (cell.width <= 0 || cell.height <= 0) continue;
        Rect(cell, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, &tex, col, 0);
      }
  }

  // ---- Texts ----------------------------------------------------------------------------------

  void DrawText(const UiNode& n, const Text& text) {
    glm::vec4 c = Tinted(n, text);
    float alpha = text.rendererAlpha() * n.alpha;
    if (c.a * alpha <= 0.002f || text.text.empty()) return;
    // Text works in display coordinates from here on, with y down, which matches the layout's tops
    // and baselines.
    UiRect box = map_.Pixels(n.frame.world);
    TextLayoutRequest req;
    req.text = text.text;
    req.rich = text.richText;
    req.style.color = c;
    req.style.size = text.fontSize;
    req.style.bold = text.bold;
    req.lineSpacing = text.lineSpacing;
    // Turns font sizes from canvas units into display units, so that glyphs are measured at the
    // size they are drawn.
    req.scale = map_.Len(1) * std::abs(n.frame.scale.y);
    // At least 1, because LayoutText takes 0 as no wrapping at all.
    req.maxWidth = text.wrap ? std::max(1.0f, box.width) : 0;
    const auto& metrics = uiimgui::DrawMetrics();
    LayoutText(req, metrics, layout_);
    // Scaling wrapped text changes where its lines break, so the size is found by repeated
    // layouts, six at most; text that still doesn't fit is drawn as it is. A 300 wide line in a
    // box of 200 is scaled by 0.667 * 0.98 and ends up about 196 wide, the extra 2% making up for
    // rounding.
    for (int pass = 0; text.shrinkToFit && pass < 6; ++pass) {
      float fx = layout_.width > box.width + 0.5f ? box.width / layout_.width : 1;
      float fy = layout_.height > box.height + 0.5f ? box.height / layout_.height : 1;
      float f = std::min(fx, fy);
      if (f >= 1) break;
      req.scale *= f * 0.98f;
      LayoutText(req, metrics, layout_);
    }
    // Relies on the TextAnchor values running left, centre, right within rows from top to bottom.
    // Value 4 gives column 1 and row 1, so 0.5 on both axes.
    glm::vec2 align{static_cast<int>(text.alignment) % 3 * 0.5f, static_cast<int>(text.alignment) / 3 * 0.5f};
    // Whole coordinates keep the glyphs sharp. A block taller than the box gives a negative
    // offset, so centred text sticks out equally at both ends.
    float top = std::floor(box.y + (box.height - layout_.height) * align.y);
    for (const LaidLine& line : layout_.lines) {
      float left = std::floor(box.x + (box.width - line.width) * align.x);
      float baseline = top + line.top + line.ascent;
      for (int k = line.first; k < line.first + line.count; ++k) {
        const LaidGlyph& g = layout_.glyphs[static_cast<std::size_t>(k)];
        if (g.c == ' ') continue;
        bool fakeBold = false;
        const ImFont* font = uiimgui::PickFont(g.c, g.size, g.bold, fakeBold);
        if (!font || font->FontSize <= 0) continue;
        // ImWchar is 16 bits wide in ImGui's default setup, so characters above 0xFFFF are drawn
        // as U+FFFD.
        auto wc = static_cast<ImWchar>(g.c <= 0xFFFF ? g.c : 0xFFFD);
        // RenderChar takes the top of the font's line, so the ascent, scaled to the glyph's size,
        // is subtracted from the baseline. An ascent of 24 in a font of size 32 is 12 at size 16,
        // and glyphs of different sizes share one baseline.
        ImVec2 pos{left + g.x, baseline - font->Ascent * g.size / font->FontSize};
        // The colour comes from the glyph, since rich text can change it within a line; the node's
        // alpha is applied to it here.
        ImU32 col = Col(g.color, alpha);
        font->RenderChar(dl_, g.size, pos, col, wc);
        // Without a bold font the glyph is drawn twice, slightly apart: 2 units at size 44, and
        // never less than 1.
        if (fakeBold) font->RenderChar(dl_, g.size, {pos.x + std::max(1.0f, g.size / 22), pos.y}, col, wc);
      }
    }
  }

  // ---- Toggles and sliders --------------------------------------------------------------------

  void DrawToggle(const UiNode& n, Toggle& toggle) {
    // Comes before the early return, so that a toggle with its own graphic is refreshed too.
    toggle.RefreshGraphic();
    if (toggle.graphic) return;  // its own pictures show it
    UiRect r = n.frame.world;
    float side = std::min(r.width, r.height);
    if (side <= 0) return;
    glm::vec4 tint = toggle.StateTint();
    // The box is a square at the left edge, centred vertically, which leaves the rest of the width
    // for a label.
    UiRect box{r.x, r.y + (r.height - side) / 2, side, side};
    float round = map_.Len(side * 0.18f);
    Rect(box, {0, 0}, {1, 1}, nullptr, Col(toggle.boxColor * tint, n.alpha), round);
    if (!toggle.isOn()) return;
    // A box with side 50 has an inset of 11 and a mark of 28.
    float inset = side * 0.22f;
    UiRect mark{box.x + inset, box.y + inset, side - 2 * inset, side - 2 * inset};
    Rect(mark, {0, 0}, {1, 1}, nullptr, Col(toggle.checkColor * tint, n.alpha), round * 0.6f);
  }

  void DrawSlider(const UiNode& n, const Slider& slider) {
    UiRect r = n.frame.world;
    if (r.width <= 0 || r.height <= 0) return;
    using D = Slider::Direction;
    bool across = slider.direction == D::LeftToRight || slider.direction == D::RightToLeft;
    bool reversed = slider.direction == D::RightToLeft || slider.direction == D::TopToBottom;
    float t = slider.normalizedValue();
    float thick = (across ? r.height : r.width) * 0.4f;
    UiRect track = across ? UiRect{r.x, r.y + (r.height - thick) / 2, r.width, thick}
                          : UiRect{r.x + (r.width - thick) / 2, r.y, thick, r.height};
    UiRect fill = track;
    // At t = 0.25 a track 200 wide has a fill of 50. When reversed, the fill starts at 150, so it
    // grows from the far end.
    if (across) {
      fill.width = track.width * t;
      if (reversed) fill.x = track.x + track.width - fill.width;
    } else {
      fill.height = track.height * t;
      if (reversed) fill.y = track.y + track.height - fill.height;
    }
    glm::vec4 tint = slider.StateTint();
    float round = map_.Len(thick / 2);
    Rect(track, {0, 0}, {1, 1}, nullptr, Col(slider.backgroundColor * tint, n.alpha), round);
    if (t > 0) Rect(fill, {0, 0}, {1, 1}, nullptr, Col(slider.fillColor * tint, n.alpha), round);
    // The handle sits on the moving end of the fill: its far edge normally, its near edge when
    // reversed.
    glm::vec2 knob = across ? glm::vec2{reversed ? fill.x : fill.x + fill.width, r.y + r.height / 2}
                            : glm::vec2{r.x + r.width / 2, reversed ? fill.y : fill.y + fill.height};
    // The handle is as wide as the element is thick, and its centre reaches the track's ends, so
    // half of it sticks out there.
    float radius = map_.Len((across ? r.height : r.width) * 0.5f);
    dl_->AddCircleFilled(map_.P(knob), radius, Col(slider.handleColor * tint, n.alpha), 24);
  }

  ImDrawList* dl_;
  PixelMap map_;
  // Reused between widgets and frames.
  static inline TextLayout layout_;
  // Shared by all visitors, so drawing has to stay on one thread. Each radial image uses up its
  // polygons before the next one overwrites them.
  static inline std::vector<glm::vec2> points_;
  static inline std::vector<int> counts_;
};

// A ring around the widget with keyboard and pad focus, over everything else.
void DrawFocusRing(ImDrawList* dl) {
  Selectable* focused = UiSystem::Focused();
  auto* rt = focused ? focused->GetComponent<RectTransform>() : nullptr;
  Canvas* canvas = focused ? focused->GetComponentInParent<Canvas>() : nullptr;
  if (!rt || !canvas) return;
  // The ring uses the root canvas's scale, the same mapping the widget was drawn with.
  PixelMap map = MapFor(*canvas->rootCanvas());
  UiRect r = rt->WorldRect();
  float pad = 6;
  ImVec2 a, b;
  map.Rect({r.x - pad, r.y - pad, r.width + 2 * pad, r.height + 2 * pad}, a, b);
  // At least 2 display units, so that the ring doesn't vanish on a small window.
  float thick = std::max(2.0f, map.Len(5));
  // A dark edge outside keeps the ring readable on light panels.
  dl->AddRect({a.x - thick, a.y - thick}, {b.x + thick, b.y + thick}, IM_COL32(0, 0, 0, 160), map.Len(20), 0, thick);
  dl->AddRect(a, b, Col(UiSystem::focusRingColor, 1), map.Len(16), 0, thick);
}

}  // namespace

void UiSystem::Draw() {
  if (!ImGui::GetCurrentContext()) return;
  // Has to come before the walk, so that the nodes are drawn with this frame's rectangles.
  UpdateLayout();
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  for (Canvas* c : Canvas::SortedRootCanvases()) {
    // A new visitor for each canvas, since scale factors can differ; later canvases cover earlier
    // ones.
    DrawVisitor visitor(dl, MapFor(*c));
    uiwalk::WalkCanvas(*c, visitor);
  }
  DrawFocusRing(dl);
  // Comes last, once the canvases have asked for their textures.
  uiimgui::EndTextureFrame();
}
