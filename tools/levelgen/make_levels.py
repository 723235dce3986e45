#!/usr/bin/env python3
"""Writes the ramp level files (content/levels/SS<season>_LV<level>.json).

Each level is a recipe of track pieces laid one after the other from the start pad at the
origin along +Z: straights, curves, climbs and descents, and jumps (a kicker, a gap, a landing
deck). The recipe also says where the pickups, pads, props and save points go; this script
turns it into explicit blocks, volumes and the AI waypoint path, and checks every jump against
the speed the bot aims for so that a run at 75%..125% of that speed lands on the deck.

Run it from anywhere: python3 tools/levelgen/make_levels.py
With --check it writes nothing and exits 1, naming the files, when a shipped file differs from
what it would write.
"""
import json
import math
import os
import random
import sys

G = 9.81
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "levels")
THICK = 2.0
STRETCH = 1.6  # straights are authored short; every one is laid this much longer


def fwd(yaw):
    r = math.radians(yaw)
    return (math.sin(r), math.cos(r))


def right(yaw):
    r = math.radians(yaw)
    return (math.cos(r), -math.sin(r))


def r2(v):
    return [round(x, 2) for x in v]


def jump_range(v, angle_deg, height):
    a = math.radians(angle_deg)
    vy, vx = v * math.sin(a), v * math.cos(a)
    t = (vy + math.sqrt(vy * vy + 2 * G * height)) / G
    return vx * t


class Track:
    def __init__(self, scene, name, width, palette, rng):
        self.scene, self.name, self.w = scene, name, width
        self.x, self.z, self.h, self.yaw = 0.0, 20.0, 0.0, 0.0
        self.palette, self.rng = palette, rng
        self.blocks, self.waypoints, self.save_points = [], [], []
        self.coins, self.nitros, self.ad_coins, self.boost = [], [], [], []
        self.obstacles, self.restoring, self.rigid, self.effects = [], [], [], []
        self.camera_zones, self.preview = [], []
        self.min_h = 0.0
        self.pieces = 0
        self.dist = 0.0        # metres of track laid
        self.last_save = 0.0   # where the last save point went
        # Start pad: the car lot of the mode scene stands on it.
        self.blocks.append({"shape": "box", "position": [0, -THICK / 2, 0], "size": [44, THICK, 44],
                            "color": palette["pad"]})
        self.waypoints.append({"position": [0, 0.5, 12], "speed": 50})
        self.save_point(4)  # save point 0: the start line

    # --- helpers -------------------------------------------------------------------------
    def at(self, ahead, side=0.0, up=0.0):
        f, r = fwd(self.yaw), right(self.yaw)
        return [self.x + f[0] * ahead + r[0] * side, self.h + up, self.z + f[1] * ahead + r[1] * side]

    def wp(self, ahead, speed, side=0.0):
        p = self.at(ahead, side, 0.5)
        self.waypoints.append({"position": r2(p), "speed": speed})

    def advance(self, length):
        self.dist += length
        f = fwd(self.yaw)
        self.x += f[0] * length
        self.z += f[1] * length

    def color(self):
        self.pieces += 1
        return self.palette["track"][self.pieces % len(self.palette["track"])]

    def box(self, length, yaw=None, extra=0.6, width=None):
        yaw = self.yaw if yaw is None else yaw
        f = fwd(yaw)
        c = [self.x + f[0] * length / 2, self.h - THICK / 2, self.z + f[1] * length / 2]
        self.blocks.append({"shape": "box", "position": r2(c), "size": r2([width or self.w, THICK, length + extra]),
                            "rotation": [0, round(yaw, 2), 0], "color": self.color()})

    # --- pieces --------------------------------------------------------------------------
    def straight(self, length, speed, coins=0, nitro=False, boost=False, obstacles=0, props=False, save=False):
        length *= STRETCH
        # No stretch of more than 250 m without a save point to come back to.
        if save or self.dist - self.last_save > 250:
            self.save_point(4)
        self.box(length)
        step = 30.0
        n = max(1, int(length // step))
        for i in range(1, n + 1):
            self.wp(length * i / n, speed)
        for i in range(coins):
            self.coins.append(r2(self.at(length * (i + 1) / (coins + 1), 0, 1.0)))
        if nitro:
            self.nitros.append(r2(self.at(length * 0.5, 0, 0.9)))
        if boost:
            self.boost.append({"position": r2(self.at(10, 0, 0.02)), "size": [4, 2.0, 6], "yaw": round(self.yaw, 2)})
        for i in range(obstacles):
            side = (-1.5, 1.5, 0)[i % 3]
            self.obstacles.append({"position": r2(self.at(length * (i + 1) / (obstacles + 1), side)),
                                   "size": [1.2, 1.2, 1.2]})
        if props:
            # The stack stands at the right edge; its contact zone reaches in towards the lane.
            r = right(self.yaw)
            self.restoring.append({"position": r2(self.at(length * 0.3, self.w / 2 - 2.5)), "count": 3,
                                   "size": [1.2, 0.8, 1.2], "triggerOffset": r2([-r[0] * 3.2, 0, -r[1] * 3.2])})
            self.rigid.append({"position": r2(self.at(length * 0.65, -(self.w / 2 - 1.5))), "radius": 6})
        self.advance(length)

    def curve(self, angle, radius, speed, coins=0):
        pieces = max(3, int(abs(angle) / 10))
        d = angle / pieces
        chord = 2 * radius * math.sin(math.radians(abs(d)) / 2)
        for i in range(pieces):
            mid = self.yaw + d / 2
            extra = self.w * math.tan(math.radians(abs(d)) / 2) + 0.6
            self.box(chord, yaw=mid, extra=extra)
            f = fwd(mid)
            self.x += f[0] * chord
            self.z += f[1] * chord
            self.dist += chord
            self.yaw += d
            if i % 2 == 1 or i == pieces - 1:
                self.wp(0, speed)
            if coins and i % 2 == 0:
                self.coins.append(r2(self.at(0, 0, 1.0)))

    def climb(self, length, dh, speed):
        f = fwd(self.yaw)
        c = [self.x + f[0] * length / 2, self.h, self.z + f[1] * length / 2]
        self.blocks.append({"shape": "ramp", "position": r2(c), "size": r2([self.w, dh, length]),
                            "rotation": [0, round(self.yaw, 2), 0], "color": self.palette["ramp"]})
        self.wp(length * 0.5, speed)
        self.advance(length)
        self.h += dh
        self.wp(0, speed)

    def descend(self, length, dh, speed):
        f = fwd(self.yaw)
        c = [self.x + f[0] * length / 2, self.h - dh, self.z + f[1] * length / 2]
        self.blocks.append({"shape": "ramp", "position": r2(c), "size": r2([self.w, dh, length]),
                            "rotation": [0, round(self.yaw + 180, 2), 0], "color": self.palette["ramp"]})
        self.wp(length * 0.5, speed)
        self.advance(length)
        self.h -= dh
        self.min_h = min(self.min_h, self.h)
        self.wp(0, speed)

    def jump(self, gap, speed, kick_h=1.4, kick_l=7.0, drop=0.0, land=70.0, camera=False, coins=3):
        """Approach of 60 m at `speed`, kicker, gap, landing deck `drop` m lower."""
        angle = math.degrees(math.atan2(kick_h, kick_l))
        v = speed / 3.6
        lo, hi = jump_range(v * 0.75, angle, kick_h + drop), jump_range(v * 1.25, angle, kick_h + drop)
        if lo < gap + 2 or hi > gap + land - 8:
            raise SystemExit(f"{self.scene}: jump gap {gap} at {speed} km/h lands {lo:.1f}..{hi:.1f} m, deck {land} m")
        self.save_point(6)
        self.straight(60, speed, coins=0)
        start = self.at(0)
        f = fwd(self.yaw)
        c = [self.x + f[0] * kick_l / 2, self.h, self.z + f[1] * kick_l / 2]
        self.blocks.append({"shape": "ramp", "position": r2(c), "size": r2([self.w, kick_h, kick_l]),
                            "rotation": [0, round(self.yaw, 2), 0], "color": self.palette["kicker"]})
        self.wp(kick_l, speed)
        self.advance(kick_l)
        flight = jump_range(v, angle, kick_h + drop)
        for i in range(coins):
            t = (i + 1) / (coins + 1) * flight
            self.coins.append(r2(self.at(t, 0, kick_h + 1.5 - drop * (t / max(flight, 1)) ** 2 +
                                         2.0 * math.sin(math.pi * t / max(flight, 1)))))
        self.wp(gap * 0.5, speed)
        self.advance(gap)
        self.h -= drop
        self.min_h = min(self.min_h, self.h)
        if camera:
            side = self.w / 2 + 14
            mid = self.at(-gap / 2, side, 8)
            self.camera_zones.append({
                "enter": {"position": r2(start), "size": [self.w, 8, 2], "yaw": round(self.yaw, 2)},
                "exit": {"position": r2(self.at(min(40, land - 10))), "size": [self.w, 8, 2], "yaw": round(self.yaw, 2)},
                "camera": r2(mid), "lookAt": True})
        self.preview.append(r2(self.at(-gap / 2, self.w, 18)))
        self.straight(land, min(speed, 75))

    def save_point(self, ahead=4):
        self.last_save = self.dist
        self.save_points.append({"position": r2(self.at(ahead)), "size": [self.w, 6, 2], "yaw": round(self.yaw, 2)})

    def finish(self, run_out=60):
        self.straight(20, 70)
        self.finish_volume = {"position": r2(self.at(0)), "size": [self.w, 8, 2], "yaw": round(self.yaw, 2)}
        self.effects.append({"position": r2(self.at(0)), "size": [self.w, 8, 2], "color": [1.0, 0.85, 0.2]})
        self.box(run_out)
        self.wp(run_out * 0.5, 30)
        self.advance(run_out)
        self.wp(0, 10)

    # --- output --------------------------------------------------------------------------
    def write(self, theme, check=False):
        xs = [b["position"][0] for b in self.blocks]
        zs = [b["position"][2] for b in self.blocks]
        pad = 80
        out_zone = {"position": r2([(min(xs) + max(xs)) / 2, self.min_h - 70, (min(zs) + max(zs)) / 2]),
                    "size": r2([max(xs) - min(xs) + 2 * pad, 60, max(zs) - min(zs) + 2 * pad])}
        level = {
            "scene": self.scene,
            "name": self.name,
            "theme": theme,
            "fog": {"start": 180, "end": 700},
            "blocks": self.blocks,
            "savePoints": self.save_points,
            "finish": self.finish_volume,
            "coins": self.coins,
            "nitros": self.nitros,
            "adCoins": self.ad_coins,
            "boostPads": self.boost,
            "obstacles": self.obstacles,
            "restoringProps": self.restoring,
            "rigidProps": self.rigid,
            "outZones": [out_zone],
            "cameraZones": self.camera_zones,
            "effects": self.effects,
            "waypoints": self.waypoints,
            "preview": {"points": self.preview[:4] or [r2(self.at(0, 20, 30))], "duration": 4},
        }
        text = json.dumps(level, indent=1) + "\n"
        path = os.path.join(HERE, self.scene + ".json")
        if check:
            try:
                with open(path) as f:
                    return f.read() == text
            except OSError:
                return False
        with open(path, "w") as f:
            f.write(text)
        return True


PALETTES = [
    {"pad": [0.35, 0.38, 0.42], "track": [[0.55, 0.57, 0.6], [0.5, 0.52, 0.56]], "ramp": [0.95, 0.6, 0.15],
     "kicker": [0.9, 0.25, 0.2]},
    {"pad": [0.3, 0.34, 0.3], "track": [[0.45, 0.6, 0.4], [0.4, 0.55, 0.36]], "ramp": [0.9, 0.75, 0.3],
     "kicker": [0.85, 0.3, 0.55]},
    {"pad": [0.3, 0.3, 0.36], "track": [[0.42, 0.44, 0.55], [0.37, 0.39, 0.5]], "ramp": [0.3, 0.75, 0.9],
     "kicker": [0.95, 0.85, 0.2]},
]
# The look of each season: sky, light, ground and scenery come from the theme.
THEMES = {0: "day", 1: "sunset"}


def level_s0(t, lv):
    """Season 0: from a straight first ramp to a long mixed finale."""
    if lv == 0:  # First Ramp: one easy jump, nitros on the straight.
        t.straight(80, 60, coins=4, nitro=True, save=False)
        t.straight(60, 70, coins=3, nitro=True)
        t.jump(6, 70, camera=True)
        t.straight(40, 70, coins=3, nitro=True)
    elif lv == 1:  # Hill Hopper: climbs and drops, a boost pad.
        t.straight(70, 70, coins=3, boost=True)
        t.climb(40, 4, 60)
        t.straight(50, 65, coins=3, nitro=True)
        t.jump(7, 72, drop=4, camera=True)
        t.climb(35, 3, 60)
        t.straight(40, 65, coins=3)
        t.descend(35, 3, 55)
        t.straight(40, 70, nitro=True)
    elif lv == 2:  # Crate Alley: crates to smash, a wide curve.
        t.straight(80, 65, obstacles=3, coins=2)
        t.curve(40, 70, 60, coins=3)
        t.straight(70, 65, obstacles=3, props=True)
        t.curve(-40, 70, 60)
        t.straight(70, 70, obstacles=3, nitro=True)
    elif lv == 3:  # Twin Jumps.
        t.straight(60, 65, obstacles=2)
        t.jump(8, 75, camera=True)
        t.straight(20, 70, obstacles=2)
        t.jump(8, 75, drop=2)
        t.straight(40, 70, obstacles=2, props=True)
    elif lv == 4:  # Canyon Run: S-bends.
        t.straight(70, 70, coins=3, nitro=True)
        t.curve(45, 65, 60, coins=3)
        t.curve(-45, 65, 60)
        t.straight(60, 70, nitro=True, boost=True)
        t.curve(-40, 70, 62, coins=3)
        t.curve(40, 70, 62)
        t.straight(50, 70, nitro=True)
        t.jump(7, 72)
    elif lv == 5:  # Long Jump: one big gap from a raised deck.
        t.straight(70, 70, coins=3)
        t.climb(50, 6, 65)
        t.straight(40, 70, coins=2)
        t.jump(14, 90, kick_h=1.8, drop=6, land=80, camera=True)
        t.straight(40, 70, nitro=True)
    elif lv == 6:  # Barrel Bash.
        t.straight(60, 70, obstacles=3, boost=True)
        t.straight(60, 70, obstacles=3, props=True)
        t.curve(35, 75, 62)
        t.jump(8, 75)
        t.straight(50, 70, obstacles=3, props=True)
        t.curve(-35, 75, 62, coins=2)
        t.straight(40, 70, obstacles=2)
    elif lv == 7:  # Loop Road: a long sweeping bend.
        t.straight(50, 65, obstacles=2)
        t.curve(70, 60, 55, coins=4)
        t.straight(40, 65, obstacles=2)
        t.curve(-70, 60, 55, coins=3)
        t.jump(9, 78, camera=True)
        t.curve(30, 70, 60)
        t.straight(40, 70, obstacles=2)
    elif lv == 8:  # Sky Bridge: high and narrow.
        t.straight(50, 65, boost=True)
        t.climb(50, 7, 60)
        t.straight(80, 70, coins=4, nitro=True)
        t.jump(10, 82, drop=2, camera=True)
        t.curve(30, 80, 60)
        t.straight(40, 70, coins=2)
        t.descend(45, 5, 55)
        t.straight(30, 70)
    elif lv == 9:  # Drift Valley: many bends.
        t.straight(50, 70, nitro=True)
        for i, a in enumerate((40, -50, 45, -40)):
            t.curve(a, 60, 58, coins=2)
            t.straight(30, 65, nitro=i % 2 == 0)
        t.jump(9, 78)
    elif lv == 10:  # Rooftop Leap: three jumps, stepping down.
        t.straight(40, 70, obstacles=2)
        t.climb(50, 8, 62)
        t.jump(10, 82, drop=3, camera=True)
        t.jump(11, 85, drop=3)
        t.straight(20, 70, obstacles=2, props=True)
        t.jump(12, 88, drop=2)
        t.straight(30, 70, obstacles=2)
    else:  # Grand Finale: everything.
        t.straight(50, 70, boost=True, coins=3)
        t.curve(35, 70, 60)
        t.climb(45, 6, 62)
        t.jump(12, 88, drop=3, camera=True)
        t.curve(-45, 70, 60, coins=3)
        t.straight(40, 70, obstacles=2, props=True)
        t.jump(11, 85, drop=3)
        t.curve(30, 75, 62)
        t.jump(13, 90, drop=2)


def level_s1(t, lv):
    """Season 1: narrower city decks, bigger gaps."""
    if lv == 0:  # Downtown Dash
        t.straight(60, 70, nitro=True, coins=3)
        t.curve(40, 60, 58, coins=2)
        t.straight(50, 70, nitro=True)
        t.curve(-40, 60, 58)
        t.jump(9, 78, camera=True)
        t.straight(30, 70, nitro=True)
    elif lv == 1:  # Traffic Jam
        t.straight(60, 65, obstacles=3)
        t.curve(-30, 70, 58)
        t.straight(60, 65, obstacles=3, props=True)
        t.jump(10, 82)
        t.straight(40, 65, obstacles=3)
    elif lv == 2:  # Bridge Gap
        t.straight(50, 70, boost=True)
        t.climb(45, 6, 62)
        t.jump(13, 88, drop=4, camera=True)
        t.straight(30, 70, nitro=True)
        t.jump(12, 86, drop=2)
    elif lv == 3:  # Harbour Drift
        t.straight(50, 70, obstacles=2)
        for a in (50, -55, 45):
            t.curve(a, 55, 55, coins=2)
            t.straight(30, 62, obstacles=1)
        t.jump(10, 82)
    elif lv == 4:  # Skyline Jumps
        t.straight(40, 70, nitro=True)
        t.climb(50, 8, 62)
        t.jump(12, 86, drop=3, camera=True)
        t.jump(13, 88, drop=3, coins=4)
        t.curve(35, 70, 60)
        t.straight(20, 70, nitro=True)
        t.jump(14, 90, drop=2)
    else:  # City Finale
        t.straight(50, 70, obstacles=3, boost=True)
        t.climb(45, 7, 62)
        t.jump(13, 88, drop=3, camera=True)
        t.curve(-40, 65, 58, coins=2)
        t.straight(40, 65, obstacles=3, props=True)
        t.jump(14, 90, drop=2)
        t.curve(40, 65, 58)
        t.straight(30, 70, obstacles=3)
        t.jump(15, 92, drop=2)


def main():
    check = "--check" in sys.argv[1:]
    differing = []
    with open(os.path.join(HERE, "..", "catalog", "ramp.json")) as f:
        seasons = json.load(f)["rampDatas"]
    for season in seasons:
        sid = season["seasonID"]
        for level in season["levelDatas"]:
            lv = level["levelID"]
            scene = f"SS{sid}_LV{lv}"
            width = (16 - lv * 0.4) if sid == 0 else (11.5 - lv * 0.25)
            rng = random.Random(sid * 100 + lv)
            t = Track(scene, level["name"], round(width, 1), PALETTES[(sid * 2 + lv) % 3], rng)
            (level_s0 if sid == 0 else level_s1)(t, lv)
            t.finish()
            if not t.write(THEMES.get(sid, "day"), check):
                differing.append(scene + ".json")
            if not check:
                print(scene, level["name"], "blocks", len(t.blocks), "waypoints", len(t.waypoints))
    if differing:
        print("differs from the generator:", " ".join(differing))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
