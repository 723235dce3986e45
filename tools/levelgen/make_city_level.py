#!/usr/bin/env python3
"""Writes the special city's level file (content/levels/SpecialCityLevel.json).

The city is a square grid: five streets each way, 16 m wide, 64 m apart, and between them
sixteen cells. Most cells hold a building; six are open squares for drifting (the four corner
cells and two inside the ring road). Kickers stand on the ring road's four sides, crates,
rebuilding stacks and bollards stand in the squares and along the streets, and a wall keeps
the cars inside.

The mode scene parks the player's car on one of its car slots; those positions (CAR_SLOTS,
the same as in src/gameplay/city/SpecialCityGamePlayScene.h) lie on open street and are kept
clear here. The AI path drives laps of the ring road (x and z = +-64) from the first slot, over
every kicker, for the bot player.

Run it from anywhere: python3 tools/levelgen/make_city_level.py
With --check it writes nothing and exits 1 when the shipped file differs from what it would
write.
"""
import json
import os
import random
import sys

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "levels")
SCENE = "SpecialCityLevel"

PITCH = 64.0          # street centre to street centre
STREET = 16.0         # street width
STREETS = [-128.0, -64.0, 0.0, 64.0, 128.0]
CELLS = [-96.0, -32.0, 32.0, 96.0]
EDGE = 136.0          # outer edge of the outer streets
RING = 64.0           # the ring road the bot laps
SQUARES = {(-96.0, -96.0), (-96.0, 96.0), (96.0, -96.0), (96.0, 96.0), (-32.0, 32.0), (32.0, -32.0)}
# Where the mode scene may park the car: (x, z, yaw). Keep in step with the mode scene.
CAR_SLOTS = [(0.0, -100.0, 0.0), (-64.0, -100.0, 0.0), (64.0, -100.0, 0.0)]

ASPHALT = [0.22, 0.23, 0.26]
SQUARE = [0.52, 0.5, 0.46]
KERB = [0.62, 0.62, 0.6]
WALL = [0.45, 0.42, 0.4]
RAMP = [0.95, 0.55, 0.1]


def r2(v):
    return [round(x, 2) for x in v]


def box(position, size, color, rotation=None, look=None):
    b = {"shape": "box", "position": r2(position), "size": r2(size), "color": color}
    if rotation:
        b["rotation"] = rotation
    if look:
        b["look"] = look
    return b


KERB_TOP = 0.2       # the pavements' top
STOREY = 3.3         # floor to floor, as the game draws them
PARAPET = 0.9        # bare wall above the top floor


def storeys(height):
    """The height of the whole storeys nearest `height`, with the parapet."""
    return max(2, round((height - PARAPET) / STOREY)) * STOREY + PARAPET


def streets():
    """Every street's centre line from wall to wall, for the paint and the lamps."""
    out = []
    for s in STREETS:
        out.append({"from": [s, 0, -EDGE], "to": [s, 0, EDGE], "width": STREET})
        out.append({"from": [-EDGE, 0, s], "to": [EDGE, 0, s], "width": STREET})
    return out


def building_color(rng):
    tone = rng.uniform(0.45, 0.8)
    tint = rng.choice([(1.0, 0.92, 0.85), (0.85, 0.9, 1.0), (0.95, 0.95, 0.95), (1.0, 0.85, 0.75)])
    return [round(min(1.0, tone * t), 2) for t in tint]


def build():
    rng = random.Random(20261225)
    blocks = []
    # The ground of the whole city: asphalt, its top at 0.
    blocks.append(box((0, -1.0, 0), (2 * EDGE + 8, 2.0, 2 * EDGE + 8), ASPHALT))
    # The boundary wall.
    for sx, sz, w, d in [(0, EDGE + 2, 2 * EDGE + 8, 2), (0, -EDGE - 2, 2 * EDGE + 8, 2),
                         (EDGE + 2, 0, 2, 2 * EDGE + 8), (-EDGE - 2, 0, 2, 2 * EDGE + 8)]:
        blocks.append(box((sx, 2.0, sz), (w, 4.0, d), WALL))

    cell = PITCH - STREET  # 48 m of block between two streets
    obstacles, restoring, rigid = [], [], []
    for cx in CELLS:
        for cz in CELLS:
            if (cx, cz) in SQUARES:
                # A paved square, a hand's width above the street so it reads as a plaza; the
                # game plants trees round its edges.
                blocks.append(box((cx, 0.02, cz), (cell, 0.04, cell), SQUARE, look="square"))
                for ox, oz in [(-12, -12), (12, 12), (-12, 12)]:
                    obstacles.append({"position": r2((cx + ox, 0, cz + oz)), "size": [1.4, 1.4, 1.4]})
                restoring.append({"position": r2((cx + 14, 0, cz - 14)), "size": [1.0, 1.0, 1.0], "count": 4,
                                  "triggerOffset": [0, 0, 0]})
                continue
            # A building on a pavement, split in two towers on some cells. The game dresses
            # them with facades, shops and roofs; the heights are whole storeys.
            blocks.append(box((cx, 0.1, cz), (cell, 0.2, cell), KERB, look="pavement"))
            if rng.random() < 0.4:
                for ox in (-11, 11):
                    h = storeys(rng.uniform(14, 46))
                    blocks.append(box((cx + ox, KERB_TOP + h / 2, cz), (cell / 2 - 4, h, cell - 6), building_color(rng),
                                      look="building"))
            else:
                h = storeys(rng.uniform(12, 40))
                blocks.append(box((cx, KERB_TOP + h / 2, cz), (cell - 6, h, cell - 6), building_color(rng),
                                  look="building"))

    # Kickers on the ring road, each rising in the direction the lap drives it.
    ramps = [((RING, 0, -8.0), 0), ((8.0, 0, RING), -90), ((-RING, 0, 8.0), 180), ((-8.0, 0, -RING), 90)]
    for (x, y, z), yaw in ramps:
        blocks.append({"shape": "ramp", "position": r2((x, y, z)), "size": [9.0, 1.6, 10.0],
                       "rotation": [0, yaw, 0], "color": RAMP})
    # A bigger kicker in the middle of the city, on the cross street.
    blocks.append({"shape": "ramp", "position": [0, 0, 20.0], "size": [10.0, 2.4, 14.0], "rotation": [0, 0, 0],
                   "color": RAMP})

    # Bollards along the streets, clear of the crossings, the kickers and the car slots.
    for s in STREETS[1:-1]:
        for t in (-96.0, -32.0, 32.0, 96.0):
            for side in (-1, 1):
                rigid.append({"position": r2((s + side * (STREET / 2 - 1.2), 0, t + 10)), "size": [0.5, 1.2, 0.5],
                              "mass": 40, "radius": 5})
    # Crates in the streets off the ring: something to crash on the way.
    for x, z in [(0, -40), (-32, 0), (32, 0), (0, 96), (-96, 0), (96, 0)]:
        obstacles.append({"position": r2((x + 4, 0, z)), "size": [1.2, 1.2, 1.2]})

    # Coins to pick up here and there.
    coins = [r2((x, 0.8, z)) for x, z in [(0, -80), (0, -60), (-32, 64), (32, 64), (-64, 32), (64, -32),
                                          (96, 96), (-96, -96)]]

    # The bot's laps: from the first slot up to the ring, then round it (counter-clockwise seen
    # from above: +X, +Z, -X, -Z), three times.
    x0, z0, _ = CAR_SLOTS[0]
    waypoints = [{"position": r2((x0, 0.5, z0)), "speed": 40}, {"position": r2((x0, 0.5, -RING - 14)), "speed": 40}]
    corner = 50
    straight = 62
    for _ in range(3):
        lap = [((0.0, -RING), straight), ((RING - 20, -RING), straight), ((RING, -RING), corner),
               ((RING, -30.0), straight), ((RING, 30.0), straight), ((RING, RING), corner),
               ((30.0, RING), straight), ((-30.0, RING), straight), ((-RING, RING), corner),
               ((-RING, 30.0), straight), ((-RING, -30.0), straight), ((-RING, -RING), corner),
               ((-30.0, -RING), straight)]
        for (x, z), speed in lap:
            waypoints.append({"position": r2((x, 0.5, z)), "speed": speed})

    level = {
        "scene": SCENE,
        "name": "Special City",
        "theme": "city",
        "sky": {"top": [0.38, 0.55, 0.88], "horizon": [0.9, 0.82, 0.72]},
        "fog": {"start": 160, "end": 520},
        "blocks": blocks,
        "streets": streets(),
        # The city has no course: the one save point is the first slot's street, the finish is
        # not built for this mode.
        "savePoints": [{"position": r2((x0, 0, z0 + 6)), "size": [STREET, 6, 2], "yaw": 0}],
        "finish": {"position": r2((x0, 0, z0)), "size": [STREET, 8, 2], "yaw": 0},
        "coins": coins,
        "obstacles": obstacles,
        "restoringProps": restoring,
        "rigidProps": rigid,
        "outZones": [{"position": [0, -40, 0], "size": [800, 10, 800]}],
        "waypoints": waypoints,
        "preview": {"points": [[0, 60, -160]], "duration": 4},
    }
    return level


def check_slots(level):
    """Every car slot stands on open street: no block above the ground there."""
    for x, z, _ in CAR_SLOTS:
        for b in level["blocks"][1:]:
            px, py, pz = b["position"]
            sx, sy, sz = b["size"]
            if b["shape"] == "box" and sy < 0.5:
                continue
            if abs(px - x) < sx / 2 + 3 and abs(pz - z) < sz / 2 + 3 and py < 5:
                raise SystemExit("car slot (%s, %s) is blocked by %s" % (x, z, b))


def main():
    level = build()
    check_slots(level)
    text = json.dumps(level, indent=1) + "\n"
    path = os.path.normpath(os.path.join(HERE, SCENE + ".json"))
    if "--check" in sys.argv:
        with open(path) as f:
            if f.read() != text:
                print("differs: " + path)
                return 1
        return 0
    with open(path, "w") as f:
        f.write(text)
    print("wrote " + path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
