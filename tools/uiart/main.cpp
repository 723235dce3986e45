// Draws the interface pictures: two loading-screen scenes, a rounded panel for sliced images,
// a coin, a filled and an empty star, a lock and the menus' video mark. Deterministic: the same pictures every run.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "HudIcons.h"
#include "MenuIcons.h"
#include "Raster.h"

namespace {

constexpr float kPi = 3.14159265f;

// A small fixed-seed generator for the night sky.
struct Lcg {
  std::uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
};

// ---- Scenes -----------------------------------------------------------------------------------

constexpr int kW = 1280, kH = 720;
constexpr float kHorizon = 470;
constexpr Vec2 kVanish{640, kHorizon - 6};

// The road's edge at a height: from the vanishing point out to the bottom corners.
float RoadX(float y, float bottomX) { return kVanish.x + (bottomX - kVanish.x) * (y - kVanish.y) / (kH - kVanish.y); }

void Road(Picture& p, Rgba asphalt, Rgba edge, Rgba dash) {
  p.Fill(Polygon({kVanish, {1090, kH}, {190, kH}}), Vertical(kHorizon, Mix(asphalt, Hex(0x7A8090), 0.5f), kH, asphalt));
  p.Fill(Polygon({{kVanish.x - 1, kVanish.y}, {kVanish.x + 1, kVanish.y}, {212, kH}, {186, kH}}), edge);
  p.Fill(Polygon({{kVanish.x - 1, kVanish.y}, {kVanish.x + 1, kVanish.y}, {1094, kH}, {1068, kH}}), edge);
  // Dashes shrink towards the horizon: equal steps in depth, not in pixels.
  for (int i = 0; i < 9; ++i) {
    auto at = [](float d) { return kVanish.y + (kH - kVanish.y) / (1 + d); };
    float y0 = at(static_cast<float>(i) * 1.2f + 0.6f), y1 = at(static_cast<float>(i) * 1.2f);
    if (y1 > kH) y1 = kH;
    float w0 = (y0 - kVanish.y) * 0.05f, w1 = (y1 - kVanish.y) * 0.05f;
    p.Fill(Polygon({{640 - w0, y0}, {640 + w0, y0}, {640 + w1, y1}, {640 - w1, y1}}), dash);
  }
  (void)RoadX;
}

// A launch ramp in the road's right lane, seen from behind: it spans the lateral range u0..u1
// (-1 left road edge, 1 right edge); its near edge lies on the road at `nearY`, its far edge
// stands `lift` pixels above the road at `farY`. Off the middle, its inner side wall shows.
void Ramp(Picture& p, float u0, float u1, float nearY, float farY, float lift, Rgba face, Rgba stripe) {
  auto at = [](float u, float y) { return Vec2{640 + u * 450 * (y - kVanish.y) / (kH - kVanish.y), y}; };
  Vec2 nl = at(u0, nearY), nr = at(u1, nearY), fl = at(u0, farY), fr = at(u1, farY);
  Vec2 tl{fl.x, farY - lift}, tr{fr.x, farY - lift};
  Rgba wall = Mix(face, Hex(0x000000), 0.5f);
  p.Fill(Polygon({{tl.x, tl.y + lift * 0.15f}, {tr.x + 30, tr.y + lift}, {fr.x + 40, fr.y + 12}, {fl.x - 10, fl.y + 6}}),
         Hex(0x000000, 0.25f));  // shadow on the road behind
  p.Fill(Polygon({nl, tl, fl}), wall);
  std::vector<Vec2> surface{nl, nr, tr, tl};
  p.Fill(Polygon(surface), Vertical(tl.y, Mix(face, Hex(0xFFFFFF), 0.3f), nearY, face));
  // Chevrons pointing up the slope.
  auto on = [&](float s, float t) {  // s across 0..1, t up the slope 0..1
    Vec2 a = nl + (nr - nl) * s, b = tl + (tr - tl) * s;
    return a + (b - a) * t;
  };
  for (int i = 0; i < 4; ++i) {
    float t0 = 0.1f + 0.22f * static_cast<float>(i), t1 = t0 + 0.1f;
    p.Fill(Polygon({on(0.12f, t0), on(0.5f, t0 + 0.1f), on(0.88f, t0), on(0.88f, t1), on(0.5f, t1 + 0.1f), on(0.12f, t1)}),
           stripe);
  }
  p.Fill(Outline(surface, 3), Hex(0xFFFFFF, 0.85f));
}

// A small stylised car flying nose-up, drawn around `c` and turned by `angle`.
void Car(Picture& p, Vec2 c, float angle, Rgba body) {
  float ca = std::cos(angle), sa = std::sin(angle);
  auto turn = [&](Inside shape) {
    return [=](Vec2 q) {
      Vec2 d = q - c;
      return shape({c.x + d.x * ca + d.y * sa, c.y - d.x * sa + d.y * ca});
    };
  };
  p.Fill(turn(RoundedRect(c.x - 95, c.y - 10, c.x + 95, c.y + 28, 14)), Vertical(c.y - 10, Mix(body, Hex(0xFFFFFF), 0.3f), c.y + 28, body));
  p.Fill(turn(Polygon({{c.x - 45, c.y - 10}, {c.x - 20, c.y - 44}, {c.x + 38, c.y - 44}, {c.x + 62, c.y - 10}})), body);
  p.Fill(turn(Polygon({{c.x - 34, c.y - 13}, {c.x - 15, c.y - 38}, {c.x + 12, c.y - 38}, {c.x + 12, c.y - 13}})), Hex(0xBFE3FF));
  p.Fill(turn(Polygon({{c.x + 18, c.y - 13}, {c.x + 18, c.y - 38}, {c.x + 34, c.y - 38}, {c.x + 52, c.y - 13}})), Hex(0xBFE3FF));
  for (float wx : {-58.0f, 58.0f}) {
    p.Fill(turn(Circle({c.x + wx, c.y + 28}, 22)), Hex(0x1E2126));
    p.Fill(turn(Circle({c.x + wx, c.y + 28}, 10)), Hex(0xC9CED6));
  }
  p.Fill(turn(RoundedRect(c.x + 80, c.y - 4, c.x + 95, c.y + 6, 3)), Hex(0xFFF4B0));
}

void Sunset(const std::string& out) {
  Picture p(kW, kH);
  p.Fill([](Vec2) { return true; }, [](Vec2 q) {
    if (q.y < 300) return Mix(Hex(0x1B3A6B), Hex(0x3E7CC0), q.y / 300);
    return Mix(Hex(0x3E7CC0), Hex(0xF6B26B), (q.y - 300) / (kHorizon - 300));
  }, 0, static_cast<int>(kHorizon) + 1);
  p.Fill(Circle({930, 345}, 170), Radial({930, 345}, 170, Hex(0xFFE7A3, 0.6f), Hex(0xFFE7A3, 0)));
  p.Fill(Circle({930, 345}, 62), Hex(0xFFF1C4));
  p.Fill(Polygon({{0, 470}, {0, 380}, {120, 330}, {250, 372}, {390, 310}, {520, 380}, {620, 350}, {760, 400},
                  {880, 352}, {1040, 396}, {1160, 340}, {1280, 372}, {1280, 470}}),
         Hex(0x55679A));
  p.Fill(Polygon({{0, 470}, {0, 430}, {180, 405}, {330, 440}, {470, 418}, {640, 452}, {800, 420}, {980, 448},
                  {1130, 412}, {1280, 436}, {1280, 470}}),
         Hex(0x33456E));
  p.Fill([](Vec2 q) { return q.y >= kHorizon; }, Vertical(kHorizon, Hex(0x4F8A45), kH, Hex(0x24482A)));
  Road(p, Hex(0x3A3F4A), Hex(0xF2F2F2), Hex(0xF5C542));
  Ramp(p, 0.22f, 0.92f, 665, 560, 95, Hex(0xF57C23), Hex(0xFFFFFF, 0.9f));
  Car(p, {760, 300}, -0.22f, Hex(0xD7263D));
  p.WritePng(out);
}

void NightCity(const std::string& out) {
  Picture p(kW, kH);
  p.Fill([](Vec2) { return true; }, [](Vec2 q) {
    if (q.y < 280) return Mix(Hex(0x0B0F2A), Hex(0x3A1F5C), q.y / 280);
    return Mix(Hex(0x3A1F5C), Hex(0xC2477A), (q.y - 280) / (kHorizon - 280));
  }, 0, static_cast<int>(kHorizon) + 1);
  Lcg rng{20240611u};
  for (int i = 0; i < 90; ++i) {
    float x = rng.Next() * kW, y = rng.Next() * 300, r = 0.6f + rng.Next() * 1.4f;
    p.Fill(Circle({x, y}, r), Hex(0xFFFFFF, 0.5f + rng.Next() * 0.5f), static_cast<int>(y - 3), static_cast<int>(y + 4));
  }
  p.Fill(Circle({230, 140}, 44), Hex(0xF3EFD9));
  p.Fill(Circle({250, 128}, 40), Mix(Hex(0x0B0F2A), Hex(0x3A1F5C), 0.45f));
  // Skyline with lit windows.
  float x = 0;
  while (x < kW) {
    float w = 50 + rng.Next() * 70, h = 60 + rng.Next() * 170;
    float top = kHorizon - h;
    p.Fill(RoundedRect(x, top, x + w - 4, kHorizon + 1, 2), Hex(0x1A1433), static_cast<int>(top) - 1, static_cast<int>(kHorizon) + 2);
    for (float wy = top + 10; wy < kHorizon - 12; wy += 16)
      for (float wx = x + 7; wx < x + w - 14; wx += 13)
        if (rng.Next() < 0.35f)
          p.Fill(RoundedRect(wx, wy, wx + 6, wy + 8, 1), Hex(rng.Next() < 0.7f ? 0xFFD27A : 0x7AD7FF, 0.9f),
                 static_cast<int>(wy) - 1, static_cast<int>(wy) + 10);
    x += w;
  }
  p.Fill([](Vec2 q) { return q.y >= kHorizon; }, Vertical(kHorizon, Hex(0x2B2340), kH, Hex(0x120E1F)));
  Road(p, Hex(0x2A2D38), Hex(0xFF4FD8), Hex(0x48E5FF));
  Ramp(p, 0.22f, 0.92f, 665, 560, 105, Hex(0x2F8CFF), Hex(0xFFFFFF, 0.85f));
  Car(p, {770, 290}, -0.3f, Hex(0xF5C542));
  p.WritePng(out);
}

// ---- Icons (128 x 128, transparent) -----------------------------------------------------------

constexpr int kIcon = 128;
constexpr Vec2 kMid{64, 64};

void Coin(const std::string& out) {
  Picture p(kIcon, kIcon);
  p.Fill(Circle({64, 67}, 58), Hex(0x8A520A, 0.55f));  // shadow
  p.Fill(Circle(kMid, 58), Vertical(6, Hex(0xFFD54A), 122, Hex(0xD98A12)));
  p.Fill(Ring(kMid, 45, 51), Hex(0xB8740F));
  p.Fill(Circle(kMid, 45), Vertical(19, Hex(0xFFE98A), 109, Hex(0xF0A925)));
  p.Fill(Star({64, 67}, 30, 13), Hex(0xB8740F));
  p.Fill(Star(kMid, 30, 13), Vertical(34, Hex(0xFFF6C8), 94, Hex(0xFFD54A)));
  p.Fill(And(Ring(kMid, 50, 56), [](Vec2 q) { return q.y < 50 && q.x < 70; }), Hex(0xFFFFFF, 0.55f));
  p.BleedEdges(3);
  p.WritePng(out);
}

void StarIcon(const std::string& out, bool filled) {
  Picture p(kIcon, kIcon);
  auto pts = StarPoints({64, 68}, 58, 25);
  if (filled) {
    p.Fill(Polygon(StarPoints({64, 72}, 58, 25)), Hex(0x8A520A, 0.45f));
    p.Fill(Polygon(pts), Vertical(10, Hex(0xFFE45C), 118, Hex(0xF29A0E)));
    p.Fill(Polygon(StarPoints({64, 70}, 34, 15)), Hex(0xFFF3A8, 0.55f));
    p.Fill(Outline(pts, 6), Hex(0xC07A10));
  } else {
    p.Fill(Polygon(pts), Hex(0x3A3F4A, 0.55f));
    p.Fill(Outline(pts, 6), Hex(0xA7B0BC));
  }
  p.BleedEdges(3);
  p.WritePng(out);
}

void Lock(const std::string& out) {
  Picture p(kIcon, kIcon);
  // The shackle: the top half of a ring with straight legs down into the body.
  Inside arch = And(Ring({64, 50}, 20, 32), [](Vec2 q) { return q.y <= 50; });
  Inside legs = [](Vec2 q) { return q.y >= 50 && q.y <= 66 && ((q.x >= 32 && q.x <= 44) || (q.x >= 84 && q.x <= 96)); };
  Paint steel = Vertical(14, Hex(0xE4E8EE), 70, Hex(0x8F97A3));
  p.Fill(arch, steel);
  p.Fill(legs, steel);
  p.Fill(RoundedRect(20, 62, 108, 122, 14), Hex(0x7A4A08, 0.5f));
  p.Fill(RoundedRect(20, 58, 108, 118, 14), Vertical(58, Hex(0xFFD54A), 118, Hex(0xD98A12)));
  p.Fill(RoundedRect(26, 62, 102, 72, 5), Hex(0xFFFFFF, 0.3f));
  p.Fill(Circle({64, 84}, 10), Hex(0x4A2E05));
  p.Fill(Polygon({{59, 86}, {69, 86}, {72, 106}, {56, 106}}), Hex(0x4A2E05));
  p.BleedEdges(3);
  p.WritePng(out);
}

// White with a soft vertical shade, to be tinted and sliced (border 32 on every side).
void Panel(const std::string& out) {
  Picture p(96, 96);
  p.Fill(RoundedRect(0, 0, 96, 96, 24), Vertical(0, Hex(0xFFFFFF), 96, Hex(0xE3E9F1)));
  p.Fill(And(RoundedRect(0, 0, 96, 96, 24), Not(RoundedRect(3, 3, 93, 93, 21))), Hex(0xFFFFFF, 0.6f));
  p.BleedEdges(3);
  p.WritePng(out);
}

}  // namespace

// The game's icon for the desktop's menus: a car flying off a ramp into a sunset sky, on a
// rounded tile. Drawn on a 256-unit design grid and scaled to `size` pixels.
void AppIcon(const std::string& out, int size) {
  Picture p(size, size);
  const float k = static_cast<float>(size) / 256;
  auto at = [k](Inside shape) { return [=](Vec2 q) { return shape(q * (1 / k)); }; };
  auto paintAt = [k](Paint paint) { return [=](Vec2 q) { return paint(q * (1 / k)); }; };
  Inside tile = RoundedRect(8, 8, 248, 248, 44);
  p.Fill(at(tile), paintAt(Vertical(8, Hex(0x2B5FAE), 200, Hex(0xF6A65B))));
  p.Fill(at(And(tile, Circle({204, 196}, 38))), Hex(0xFFE7A3));
  p.Fill(at(And(tile, [](Vec2 q) { return q.y > 196; })), paintAt(Vertical(196, Hex(0x4F8A45), 248, Hex(0x24482A))));
  // The ramp, rising to the right, with a white lip.
  p.Fill(at(And(tile, Polygon({{20, 214}, {118, 214}, {118, 168}}))), Hex(0xF57C23));
  p.Fill(at(Polygon({{40, 214}, {48, 214}, {118, 175}, {118, 168}})), Hex(0xFFFFFF, 0.85f));
  // The car, nose up, past the ramp's lip.
  const Vec2 c{160, 112};
  const float ca = std::cos(-0.35f), sa = std::sin(-0.35f);
  auto turn = [&](Inside shape) {
    return at([=](Vec2 q) {
      Vec2 d = q - c;
      return shape({c.x + d.x * ca + d.y * sa, c.y - d.x * sa + d.y * ca});
    });
  };
  const Rgba body = Hex(0xD7263D);
  p.Fill(turn(RoundedRect(c.x - 58, c.y - 6, c.x + 58, c.y + 18, 9)), body);
  p.Fill(turn(Polygon({{c.x - 28, c.y - 6}, {c.x - 12, c.y - 28}, {c.x + 24, c.y - 28}, {c.x + 40, c.y - 6}})), body);
  p.Fill(turn(Polygon({{c.x - 20, c.y - 8}, {c.x - 9, c.y - 24}, {c.x + 20, c.y - 24}, {c.x + 32, c.y - 8}})), Hex(0xBFE3FF));
  for (float wx : {-36.0f, 36.0f}) {
    p.Fill(turn(Circle({c.x + wx, c.y + 18}, 14)), Hex(0x1E2126));
    p.Fill(turn(Circle({c.x + wx, c.y + 18}, 6)), Hex(0xC9CED6));
  }
  // Speed lines behind it.
  for (int i = 0; i < 3; ++i) {
    float y = 92 + 16 * static_cast<float>(i), x0 = 36 + 10 * static_cast<float>(i);
    p.Fill(at(RoundedRect(x0, y, x0 + 44, y + 5, 2.5f)), Hex(0xFFFFFF, 0.75f));
  }
  p.WritePng(out);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  auto path = [&](const char* name) { return (dir / name).string(); };
  Sunset(path("loading_0.png"));
  NightCity(path("loading_1.png"));
  Panel(path("panel_rounded.png"));
  Coin(path("coin.png"));
  StarIcon(path("star_filled.png"), true);
  StarIcon(path("star_empty.png"), false);
  Lock(path("lock.png"));
  // The menu screens' pictures.
  DrawVideoIcon(path("video.png"));
  for (const char* name : {"loading_0.png", "loading_1.png", "panel_rounded.png", "coin.png", "star_filled.png",
                           "star_empty.png", "lock.png", "video.png"})
    if (!std::filesystem::exists(dir / name)) {
      std::fprintf(stderr, "could not write %s\n", path(name).c_str());
      return 1;
    }
  // The desktop menus' icon of the game.
  for (int size : {48, 128, 256}) {
    std::string name = "app_icon_" + std::to_string(size) + ".png";
    AppIcon(path(name.c_str()), size);
    if (!std::filesystem::exists(dir / name)) {
      std::fprintf(stderr, "could not write %s\n", path(name.c_str()).c_str());
      return 1;
    }
  }
  // The heads-up display's icons.
  int hudIcons = DrawHudIcons(dir);
  if (hudIcons < 0) {
    std::fprintf(stderr, "could not write the HUD icons into %s\n", dir.string().c_str());
    return 1;
  }
  std::printf("wrote %d pictures to %s\n", 11 + hudIcons, dir.string().c_str());
  return 0;
}
