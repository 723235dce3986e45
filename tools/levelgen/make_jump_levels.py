#!/usr/bin/env python3
"""Writes the car-jump level files (content/levels/jump/JUMP_LV<level>.json).

Every jump level is one giant ramp laid from the start pad at the origin along +Z: a run-up
standing on pillars high above the landing ground, with boost pads and nitro pickups, and a
curved kicker whose lip carries the end gate. The landing ground lies far below the lip, so the
distance measured from the gate grows with the launch speed:
  - rolling off slowly lands close (Not bad, below 200 m),
  - the car's own top speed carries it well out (Great),
  - the pads and held nitro carry it past 400 m (Excellent).
The profile is a list of (length, pitch) pieces; pitch changes are eased in steps of at most
MAX_STEP degrees so that the suspension takes the curve at speed.

Run it from anywhere: python3 tools/levelgen/make_jump_levels.py
With --check it writes nothing and exits 1, naming the files, when a shipped file differs from
what it would write.
"""
import json
import math
import os
import sys

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "levels", "jump")
THICK = 2.0
MAX_STEP = 3.0  # degrees between two pieces
START_Z = 22.0  # where the run-up leaves the start pad


def r2(v):
    return [round(x, 2) for x in v]


class JumpTrack:
    def __init__(self, scene, name, width, palette):
        self.scene, self.name, self.w, self.palette = scene, name, width, palette
        self.z, self.y, self.pitch = START_Z, 0.0, 0.0
        self.blocks, self.waypoints, self.pads, self.nitros, self.coins, self.pillars = [], [], [], [], [], []
        self.blocks.append({"shape": "box", "position": [0, -1.0, 0], "size": [44, THICK, 44],
                            "color": palette["pad"]})
        self.waypoints.append({"position": [0, 0.5, 12], "speed": 250})

    def piece(self, length, pitch):
        """One straight piece at `pitch` degrees (up is positive) from the current end."""
        a = math.radians(pitch)
        dz, dy = math.cos(a) * length, math.sin(a) * length
        # The top face runs from the current end to the next; the box hangs below it.
        cz = self.z + dz / 2 + math.sin(a) * THICK / 2
        cy = self.y + dy / 2 - math.cos(a) * THICK / 2
        self.blocks.append({"shape": "box", "position": r2([0, cy, cz]), "size": r2([self.w, THICK, length + 0.3]),
                            "rotation": [round(-pitch, 2), 0, 0], "color": self.palette["ramp" if pitch else "road"]})
        self.z += dz
        self.y += dy
        self.pitch = pitch

    def ease_to(self, pitch, step_length):
        """Turns the profile to `pitch` in steps no sharper than MAX_STEP."""
        steps = max(1, int(math.ceil(abs(pitch - self.pitch) / MAX_STEP)))
        start = self.pitch
        for i in range(1, steps + 1):
            self.piece(step_length, start + (pitch - start) * i / steps)

    def run(self, length, pitch=0.0, piece=20.0):
        n = max(1, int(round(length / piece)))
        for _ in range(n):
            self.piece(length / n, pitch)

    def mark(self, speed=250):
        self.waypoints.append({"position": r2([0, self.y + 0.5, self.z]), "speed": speed})

    def pad(self):
        self.pads.append({"position": r2([0, self.y, self.z]), "size": [5, 1.2, 6]})

    def nitro(self):
        self.nitros.append(r2([0, self.y + 1.0, self.z]))

    def support(self, ground_y):
        """Pillars under the track down to the ground, for the look of a giant ramp."""
        for b in self.blocks[1:]:
            top = b["position"][1] - THICK
            if top - ground_y < 2:
                continue
            h = top - ground_y
            self.pillars.append({"shape": "box", "position": r2([0, ground_y + h / 2, b["position"][2]]),
                                 "size": r2([self.w * 0.35, h, 3]), "color": self.palette["pillar"]})


def make_level(lv, spec):
    t = JumpTrack("JUMP_LV%d" % lv, spec["name"], spec["width"], spec["palette"])
    # Run-up: pads spread along it, a nitro top-up between them.
    run = spec["run"]
    pads = spec["pads"]
    stretch = run / (pads + 1)
    t.mark()
    for i in range(pads):
        t.run(stretch)
        t.pad()
        if i % 2 == 1:
            t.nitro()
    t.run(stretch)
    t.mark()
    # The kicker, curved up to its launch angle, and its lip.
    t.ease_to(spec["kick_pitch"], spec["kick_step"])
    t.piece(4.0, spec["kick_pitch"])
    lip = [0, round(t.y, 2), round(t.z, 2)]
    t.mark()
    ground_y = round(t.y - spec["drop"], 2)
    # The bot aims on through the air: a last point far out over the landing ground.
    t.waypoints.append({"position": r2([0, ground_y + 0.5, t.z + 600]), "speed": 250})
    t.support(ground_y)

    ground_len = 1400.0
    ground_start = -40.0
    level = {
        "scene": t.scene,
        "name": t.name,
        "theme": "desert",
        "sky": {"top": spec["sky"][0], "horizon": spec["sky"][1]},
        "fog": {"start": 300, "end": 1600},
        "blocks": t.blocks + t.pillars,
        "savePoints": [{"position": [0, 0, 24], "size": [t.w, 6, 2]}],
        # Jump levels end on their landing ground; the finish is never built.
        "finish": {"position": lip, "size": [t.w, 8, 2]},
        "boostPads": t.pads,
        "nitros": t.nitros,
        "coins": [],
        "waypoints": t.waypoints,
        # A car backed off the start pad is caught just below it and put back; anything else
        # that misses the landing ground is caught far below.
        "outZones": [{"position": [0, -30, -70], "size": [160, 12, 90]},
                     {"position": [0, ground_y - 80, ground_start + ground_len / 2], "size": [3000, 10, 3000]}],
        "startGate": {"position": [0, 0, 34], "size": [t.w, 8, 2]},
        "endGate": {"position": lip, "size": [t.w + 2, 10, 2]},
        "grounds": [{"position": [0, ground_y, ground_start + ground_len / 2], "size": [600, 40, ground_len],
                     "kind": "terrain", "color": spec["palette"]["ground"]}],
        "preview": {"points": [[40, lip[1] + 30, lip[2] - 120], [-30, 20, 40]], "duration": 4},
    }
    return level


DESERT = {"pad": [0.55, 0.5, 0.45], "road": [0.45, 0.42, 0.4], "ramp": [0.85, 0.42, 0.18],
          "pillar": [0.6, 0.5, 0.38], "ground": [0.86, 0.72, 0.5]}
DUSK = {"pad": [0.5, 0.5, 0.52], "road": [0.4, 0.4, 0.44], "ramp": [0.9, 0.3, 0.25],
        "pillar": [0.55, 0.5, 0.48], "ground": [0.8, 0.66, 0.48]}
CLEAR = [[0.3, 0.55, 0.92], [0.93, 0.84, 0.68]]
WARM = [[0.42, 0.5, 0.85], [0.98, 0.78, 0.58]]

LEVELS = [
    {"name": "Canyon Leap", "width": 20, "palette": DESERT, "sky": CLEAR, "run": 420, "pads": 3,
     "kick_pitch": 32, "kick_step": 6.0, "drop": 160},
    {"name": "Desert Launch", "width": 20, "palette": DESERT, "sky": WARM, "run": 440, "pads": 4,
     "kick_pitch": 30, "kick_step": 6.0, "drop": 165},
    {"name": "Harbour Hop", "width": 22, "palette": DUSK, "sky": CLEAR, "run": 400, "pads": 3,
     "kick_pitch": 33, "kick_step": 6.0, "drop": 158},
    {"name": "Mountain Drop", "width": 20, "palette": DUSK, "sky": WARM, "run": 460, "pads": 4,
     "kick_pitch": 31, "kick_step": 6.0, "drop": 172},
    {"name": "Sky Ramp", "width": 20, "palette": DESERT, "sky": CLEAR, "run": 420, "pads": 5,
     "kick_pitch": 34, "kick_step": 6.0, "drop": 162},
    {"name": "Mega Jump", "width": 22, "palette": DUSK, "sky": WARM, "run": 480, "pads": 6,
     "kick_pitch": 32, "kick_step": 6.0, "drop": 170},
]


def main():
    check = "--check" in sys.argv[1:]
    os.makedirs(HERE, exist_ok=True)
    differ = []
    for lv, spec in enumerate(LEVELS):
        level = make_level(lv, spec)
        text = json.dumps(level, indent=1) + "\n"
        path = os.path.join(HERE, level["scene"] + ".json")
        if check:
            old = open(path).read() if os.path.exists(path) else None
            if old != text:
                differ.append(path)
            continue
        with open(path, "w") as f:
            f.write(text)
        print("wrote", os.path.relpath(path))
    if differ:
        print("differs from the generator:", *differ, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
