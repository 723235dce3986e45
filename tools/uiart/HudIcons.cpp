/*
 * Draws the HUD icons and saves each as a PNG. A shape is an Inside, a test that says whether a
 * point belongs to it, so shapes are joined and cut by combining tests rather than pixels. Each
 * painter builds one such test and hands it to Shadowed, which does the actual filling.
 * DrawHudIcons walks the table of names and painters, giving each painter a fresh picture and then
 * writing the file. Coordinates are canvas units with y growing downwards.
 */
#include "HudIcons.h"

#include <cmath>
#include <string>
#include <vector>

#include "Raster.h"

namespace {

constexpr float kPi = 3.14159265f;
// The painters use literal coordinates laid out for 128, with the centre at 64, so changing this
// alone resizes the canvas but not the drawings.
constexpr int kSize = 128;
const Rgba kWhite = Hex(0xFFFFFF);
const Rgba kShade = Hex(0xDCE3EE);

// A soft dark rim under every icon keeps it readable over a bright sky.
void Shadowed(Picture& p, const Inside& shape) {
  // Testing the point 3 units higher moves the shape 3 units down: y = 13 is dark if the shape
  // holds y = 10. It has to be filled first, so that the light fill covers all but the rim.
  p.Fill([shape](Vec2 q) { return shape({q.x, q.y - 3}); }, Hex(0x000000, 0.35f));
  p.Fill(shape, Vertical(0, kWhite, kSize, kShade));
}

// Rotates q about c. With y growing down, a positive angle turns clockwise on screen: (112, 64)
// about (64, 64) by kPi / 2 lands on (64, 112).
Vec2 Turn(Vec2 q, Vec2 c, float angle) {
  float ca = std::cos(angle), sa = std::sin(angle);
  Vec2 d = q - c;
  return {c.x + d.x * ca - d.y * sa, c.y + d.x * sa + d.y * ca};
}

// The points come in by value, so turning them in place leaves the caller's outline as it was.
std::vector<Vec2> Turned(std::vector<Vec2> points, float angle) {
  for (Vec2& q : points) q = Turn(q, {64, 64}, angle);
  return points;
}

// Both tests are captured by value, so the combined one can outlive the temporaries it was built
// from.
Inside Or(Inside a, Inside b) {
  return [a, b](Vec2 q) { return a(q) || b(q); };
}

// A thick line from a to b with round ends.
Inside Segment(Vec2 a, Vec2 b, float width) {
  return [=](Vec2 q) {
    Vec2 ab = b - a, aq = q - a;
    float len2 = ab.x * ab.x + ab.y * ab.y;
    // t is where q projects onto the line, 0 at a and 1 at b. Equal end points would divide by
    // zero, so they count as t = 0 and give a disc.
    float t = len2 > 0 ? (aq.x * ab.x + aq.y * ab.y) / len2 : 0;
    // Clamping makes points beyond either end measure to that end point, which is what rounds the
    // ends.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    Vec2 d = q - (a + ab * t);
    // Squared distance against the squared half width avoids a root: width 10 accepts up to 25, a
    // radius of 5.
    return d.x * d.x + d.y * d.y <= width * width / 4;
  };
}

// The part of a ring between two angles (radians, clockwise from +x as y grows down).
Inside Arc(Vec2 c, float inner, float outer, float from, float to) {
  return And(Ring(c, inner, outer), [=](Vec2 q) {
    float a = std::atan2(q.y - c.y, q.x - c.x);
    // atan2 returns -kPi to kPi, so an arc that runs past kPi needs its lower angles lifted by a
    // turn. For the arc from kPi to 2 * kPi, a point straight above the centre gives -kPi / 2,
    // becomes 1.5 * kPi and is inside. Only one turn is added, so `from` should lie within -kPi to
    // kPi.
    if (a < from) a += 2 * kPi;
    return a >= from && a <= to;
  });
}

using Painter = void (*)(Picture&);

// ---- read-outs ----------------------------------------------------------------------------------

void Speed(Picture& p) {
  // As y grows down, kPi to 2 * kPi is the upper half of the ring.
  Inside dial = Arc({64, 78}, 42, 54, kPi, 2 * kPi);
  Inside needle = Segment({64, 78}, {94, 46}, 10);
  Shadowed(p, Or(Or(dial, needle), Circle({64, 78}, 11)));
}

void Nitro(Picture& p) {
  // A bottle with a flame above it.
  Inside bottle = Or(RoundedRect(40, 52, 88, 120, 14), RoundedRect(54, 40, 74, 56, 4));
  Inside flame = Polygon({{64, 4}, {80, 26}, {74, 36}, {64, 30}, {54, 36}, {48, 26}});
  Shadowed(p, Or(And(bottle, Not(RoundedRect(52, 66, 76, 106, 6))), flame));
}

void Respawn(Picture& p) {
  // The sweep covers 1.85 of the 2 * kPi in a full circle, leaving a gap of 27 degrees at the
  // upper left.
  Inside arc = Arc({64, 66}, 34, 48, -0.6f * kPi, 1.25f * kPi);
  Inside head = Polygon({{76, 6}, {104, 28}, {72, 40}});
  Shadowed(p, Or(Or(arc, head), Circle({64, 66}, 12)));
}

void Clock(Picture& p) {
  Inside face = Ring({64, 68}, 42, 54);
  Inside hands = Or(Segment({64, 68}, {64, 38}, 10), Segment({64, 68}, {86, 78}, 10));
  Inside knob = RoundedRect(56, 2, 72, 16, 3);
  Shadowed(p, Or(Or(face, hands), knob));
}

void Crash(Picture& p) {
  // A burst: a many-pointed star with a hollow heart.
  Shadowed(p, And(Star({64, 64}, 60, 30), Not(Star({64, 64}, 30, 15))));
}

// ---- controls -----------------------------------------------------------------------------------

std::vector<Vec2> ArrowRight() { return {{24, 48}, {70, 48}, {70, 20}, {112, 64}, {70, 108}, {70, 80}, {24, 80}}; }

void ArrowIcon(Picture& p, float angle) { Shadowed(p, Polygon(Turned(ArrowRight(), angle))); }
void ArrowRightIcon(Picture& p) { ArrowIcon(p, 0); }
void ArrowLeftIcon(Picture& p) { ArrowIcon(p, kPi); }
// A negative quarter turn points up: the tip moves from (112, 64) to (64, 16).
void ArrowUpIcon(Picture& p) { ArrowIcon(p, -kPi / 2); }
void ArrowDownIcon(Picture& p) { ArrowIcon(p, kPi / 2); }

void Throttle(Picture& p) {
  // A tall pedal with grip ridges.
  Inside pedal = RoundedRect(38, 10, 90, 118, 14);
  // The remainder repeats a 7-unit groove every 18 units down the pedal, for example from y = 36
  // up to 43. The other limits keep the grooves away from the pedal's edges.
  Inside ridges = [](Vec2 q) { return q.x > 48 && q.x < 80 && static_cast<int>(q.y) % 18 < 7 && q.y > 24 && q.y < 106; };
  Shadowed(p, And(pedal, Not(ridges)));
}

void Brake(Picture& p) {
  Inside pedal = RoundedRect(18, 34, 110, 102, 14);
  // The same idea across the width: the x limits leave three grooves, 40 to 48, 60 to 68 and 80 to
  // 88.
  Inside ridges = [](Vec2 q) { return q.y > 46 && q.y < 90 && static_cast<int>(q.x) % 20 < 8 && q.x > 30 && q.x < 98; };
  Shadowed(p, And(pedal, Not(ridges)));
}

void Handbrake(Picture& p) {
  // A lever at an angle with a grip and its pivot.
  Inside lever = Segment({30, 104}, {96, 24}, 20);
  Inside grip = Segment({82, 40}, {100, 18}, 30);
  Shadowed(p, Or(Or(lever, grip), Circle({30, 104}, 18)));
}

void Jump(Picture& p) {
  Inside chevron1 = Polygon({{64, 10}, {112, 58}, {96, 74}, {64, 42}, {32, 74}, {16, 58}});
  Inside chevron2 = Polygon({{64, 54}, {112, 102}, {96, 118}, {64, 86}, {32, 118}, {16, 102}});
  Shadowed(p, Or(chevron1, chevron2));
}

void Run(Picture& p) {
  // Speed lines and a forward arrow.
  Inside lines = Or(Or(Segment({14, 40}, {50, 40}, 10), Segment({8, 64}, {50, 64}, 10)), Segment({14, 88}, {50, 88}, 10));
  Shadowed(p, Or(lines, Polygon({{60, 24}, {116, 64}, {60, 104}})));
}

// A door frame with an arrow going in (towards the frame) or out (away from it).
void Door(Picture& p, bool in) {
  Inside frame = And(RoundedRect(62, 10, 118, 118, 8), Not(RoundedRect(74, 22, 106, 106, 4)));
  // Going in, the tip at x = 66 reaches just past the frame's left edge at 62; going out, the tail
  // starts at 60 and the tip ends at 2.
  std::vector<Vec2> arrow = in ? std::vector<Vec2>{{6, 54}, {38, 54}, {38, 36}, {66, 64}, {38, 92}, {38, 74}, {6, 74}}
                               : std::vector<Vec2>{{60, 54}, {30, 54}, {30, 36}, {2, 64}, {30, 92}, {30, 74}, {60, 74}};
  Shadowed(p, Or(frame, Polygon(arrow)));
}
void GetIn(Picture& p) { Door(p, true); }
void GetOut(Picture& p) { Door(p, false); }

void AdTry(Picture& p) {
  // A screen with a play triangle: this car is driven after a video.
  Inside screen = And(RoundedRect(8, 22, 120, 106, 14), Not(RoundedRect(20, 34, 108, 94, 6)));
  Shadowed(p, Or(screen, Polygon({{52, 44}, {84, 64}, {52, 84}})));
}

void PauseIcon(Picture& p) { Shadowed(p, Or(RoundedRect(30, 20, 54, 108, 6), RoundedRect(74, 20, 98, 108, 6))); }

// ---- alerts -------------------------------------------------------------------------------------

void Repair(Picture& p) {
  // A wrench: a handle with an open jaw at the top end.
  Inside handle = Segment({30, 100}, {78, 52}, 22);
  // A round notch and a wedge towards the top right corner are cut from the disc, which opens the
  // jaw.
  Inside head = And(Circle({86, 42}, 30), Not(Or(Circle({96, 32}, 14), Polygon({{96, 32}, {128, 0}, {128, 20}, {108, 40}}))));
  Shadowed(p, Or(handle, head));
}

void Flag(Picture& p) {
  Inside pole = RoundedRect(20, 8, 32, 122, 4);
  // A chequered cloth.
  Inside cloth = And(Polygon({{32, 12}, {116, 12}, {116, 72}, {32, 72}}), [](Vec2 q) {
    // Cells are 14 by 15, so the 84 by 60 cloth holds six columns and four rows. Point (50, 20) is
    // in column 1, row 0; the sum is odd, so it stays empty.
    int cx = static_cast<int>((q.x - 32) / 14), cy = static_cast<int>((q.y - 12) / 15);
    return (cx + cy) % 2 == 0;
  });
  // The outline closes the cloth's edge where empty cells meet it.
  Shadowed(p, Or(Or(pole, cloth), Outline({{32, 12}, {116, 12}, {116, 72}, {32, 72}}, 4)));
}

void Warning(Picture& p) {
  std::vector<Vec2> tri{{64, 8}, {122, 116}, {6, 116}};
  Inside mark = Or(RoundedRect(58, 40, 70, 88, 5), Circle({64, 102}, 7));
  // The mark is a hole in the shape, so the lowered shadow shows through along its top edge.
  Shadowed(p, And(Polygon(tri), Not(mark)));
}

struct IconFile {
  const char* name;
  Painter paint;
};

// A new icon needs a painter and a row here; the drawing loop picks it up from the table.
const IconFile kIcons[] = {
    {"hud_speed.png", Speed},         {"hud_nitro.png", Nitro},           {"hud_respawn.png", Respawn},
    {"hud_clock.png", Clock},         {"hud_crash.png", Crash},           {"hud_arrow_left.png", ArrowLeftIcon},
    {"hud_arrow_right.png", ArrowRightIcon}, {"hud_arrow_up.png", ArrowUpIcon}, {"hud_arrow_down.png", ArrowDownIcon},
    {"hud_throttle.png", Throttle},   {"hud_brake.png", Brake},           {"hud_handbrake.png", Handbrake},
    {"hud_jump.png", Jump},           {"hud_run.png", Run},               {"hud_get_in.png", GetIn},
    {"hud_get_out.png", GetOut},      {"hud_try_car.png", AdTry},         {"hud_pause.png", PauseIcon},
    {"hud_repair.png", Repair},       {"hud_flag.png", Flag},             {"hud_warning.png", Warning},
};

}  // namespace

// Returns the number of icons written, or -1 at the first failure; files saved before that stay on
// disk.
int DrawHudIcons(const std::filesystem::path& dir) {
  int written = 0;
  for (const IconFile& icon : kIcons) {
    Picture p(kSize, kSize);
    icon.paint(p);
    p.BleedEdges(3);
    std::filesystem::path path = dir / icon.name;
    // Success also requires the file to be found on disk, not just a true result from the writer.
    if (!p.WritePng(path.string()) || !std::filesystem::exists(path)) return -1;
    ++written;
  }
  return written;
}
