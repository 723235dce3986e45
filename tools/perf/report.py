#!/usr/bin/env python3
"""Whole-process figures of the game: run each several times, print median and range.

  rendered    frame rate in a level, in a window (the bot drives SS0_LV0), at each --quality
  passes      where a rendered frame's time goes, pass by pass (--pass-timing), at each --quality
  headless    simulated seconds per wall second of a headless bot run, start to exit
  level       the same, counting only the frames after the level started
  mem-headless / mem-window   peak resident memory of one level
  startup     seconds from process start to the interactive main menu in a window, minus the
              start-up's own timed waits (the game time a headless run needs to get there)

Needs: python3, the built game (build/bin/airtime), and for the window figures Xvfb and Mesa
(llvmpipe), both installed by scripts/install-deps.sh. Rendered figures run on two cores
(`taskset -c 0,1` unless --cores says otherwise, LP_NUM_THREADS=2) the way the goals are stated.

  tools/perf/report.py                      # every figure, 5 runs each
  tools/perf/report.py --runs 3 headless level
  tools/perf/report.py --binary /other/bin/airtime rendered
  tools/perf/report.py --quality 1,2,3,4 rendered passes   # each quality level, Low to Ultra
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LEVEL = "SS0_LV0"
HEADLESS_SPLIT = 300   # frames: the level is playing well before this (headless, 1/60 s frames)
SERVICES = {"ads": {"overlay": "off"}, "consent": {"form": "policy", "formPolicy": "Consent"}}


def run(cmd, env=None, timeout=600):
    """Runs cmd to its end; returns (wall seconds, its output, CPU seconds of it)."""
    start = time.monotonic()
    with tempfile.TemporaryFile() as out:
        proc = subprocess.Popen(cmd, env=env, stdout=out, stderr=subprocess.STDOUT)
        deadline = start + timeout
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                proc.kill()
                os.wait4(proc.pid, 0)
                raise RuntimeError("timed out: " + " ".join(cmd))
            time.sleep(0.001)
        wall = time.monotonic() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        text = out.read().decode(errors="replace")
    if proc.returncode != 0:
        raise RuntimeError("exit %d: %s\n%s" % (proc.returncode, " ".join(cmd), text[-2000:]))
    return wall, text, usage.ru_utime + usage.ru_stime


def run_rss(cmd, env=None):
    """Runs cmd to its end; returns (wall seconds, peak RSS in MB)."""
    start = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        raise RuntimeError("exit %d: %s" % (proc.returncode, " ".join(cmd)))
    return wall, usage.ru_maxrss / 1024.0


class Game:
    def __init__(self, binary, display):
        self.binary = binary
        self.display = display
        self.tmp = tempfile.mkdtemp(prefix="airtime-perf-")
        self.services = os.path.join(self.tmp, "services.json")
        with open(self.services, "w") as f:
            json.dump(SERVICES, f)

    def cmd(self, *extra, window=False):
        data = tempfile.mkdtemp(dir=self.tmp)
        base = [self.binary, "--data-dir", data, "--services", self.services, "--quiet"]
        if not window:
            base.append("--headless")
        return base + list(extra)

    def window_env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env["LP_NUM_THREADS"] = "2"
        env["SDL_AUDIODRIVER"] = env.get("SDL_AUDIODRIVER", "dummy")
        return env

    def pinned(self, cmd):
        return ["taskset", "-c", self.cores] + cmd if shutil.which("taskset") else cmd


def frames_of(text):
    for line in reversed(text.splitlines()):
        if "ended after" in line:
            return int(line.split("ended after")[1].split()[0])
    raise RuntimeError("no frame count in the output")


def headless_figures(game, runs):
    """Whole runs and runs cut at HEADLESS_SPLIT alternate, so both see the same load on the
    machine; the level's own time is the difference of their median wall times."""
    frames = game_frames(game)
    walls, splits, cpus = [], [], []
    for _ in range(runs):
        wall, _, cpu = run(game.cmd("--autoplay", "--start-level", LEVEL))
        walls.append(wall)
        cpus.append(cpu)
        splits.append(run(game.cmd("--autoplay", "--start-level", LEVEL, "--frames", str(HEADLESS_SPLIT)))[0])
    game.headless_cpu = [frames / 60.0 / max(c, 1e-6) for c in cpus]
    whole = [frames / 60.0 / w for w in walls]
    level_frames = (frames - HEADLESS_SPLIT) / 60.0
    level_wall = max(statistics.median(walls) - statistics.median(splits), 1e-6)
    # The range pairs the fastest whole run with the slowest cut one and the other way round.
    spread = [level_frames / max(max(walls) - min(splits), 1e-6), level_frames / level_wall,
              level_frames / max(min(walls) - max(splits), 1e-6) if min(walls) > max(splits) else float("inf")]
    return whole, (level_frames / level_wall, spread)


_frames_cache = {}


def game_frames(game):
    """Frames of one full headless bot run (deterministic: the same every run)."""
    if game.binary not in _frames_cache:
        log = os.path.join(game.tmp, "frames.log")
        run(game.cmd("--autoplay", "--start-level", LEVEL, "--log-file", log))
        with open(log) as f:
            _frames_cache[game.binary] = frames_of(f.read())
    return _frames_cache[game.binary]


def rendered_log(game, *extra):
    """The log of one uncapped window bot run of the level."""
    log = os.path.join(game.tmp, "rendered.log")
    run(game.pinned(game.cmd("--autoplay", "--start-level", LEVEL, "--fps-cap", "0", "--frames",
                             str(game.window_frames), "--log-file", log, *extra, window=True)), env=game.window_env())
    with open(log) as f:
        text = f.read()
    os.remove(log)
    return text


def quality_flags(quality):
    return ["--quality", str(quality)] if quality else []


def rendered_fps(game, runs, first, last, quality=None):
    """The game logs the rate of its frames drawn from a camera; older builds do not, and are
    measured by the wall time between two run lengths instead."""
    out = []
    env = game.window_env()
    for _ in range(runs):
        if game.fps_cap:
            text = rendered_log(game, *quality_flags(quality))
            marker = "frames with a 3D scene at "
            if marker not in text:
                raise RuntimeError("the window run logged no rendered frames")
            out.append(float(text.split(marker)[1].split()[0]))
            continue
        extra = ["--autoplay", "--start-level", LEVEL]
        w1, _, _ = run(game.pinned(game.cmd(*extra, "--frames", str(first), window=True)), env=env)
        w2, _, _ = run(game.pinned(game.cmd(*extra, "--frames", str(last), window=True)), env=env)
        out.append((last - first) / max(w2 - w1, 1e-6))
    return out


def pass_times(game, runs, quality=None):
    """Mean milliseconds of each render pass per run, from the game's --pass-timing line
    ("Render passes: shadow 1.20 ms, opaque 5.10 ms, ...")."""
    per_pass = {}
    for _ in range(runs):
        text = rendered_log(game, "--pass-timing", *quality_flags(quality))
        lines = [l for l in text.splitlines() if "Render passes: " in l]
        if not lines:
            raise RuntimeError("the window run logged no pass timings")
        body = lines[-1].split("Render passes: ")[1].split(";")[0]
        for item in body.split(","):
            name, ms = item.split()[0], float(item.split()[1])
            per_pass.setdefault(name, []).append(ms)
    return per_pass


def peak_memory(game, runs, window):
    out = []
    for _ in range(runs):
        if window:
            # To the level's end either way: the frame cap keeps newer builds at 60 a second.
            extra = ["--autoplay", "--start-level", LEVEL, "--frames", str(game.window_frames)]
            _, rss = run_rss(game.pinned(game.cmd(*extra, window=True)), env=game.window_env())
        else:
            _, rss = run_rss(game.cmd("--autoplay", "--start-level", LEVEL))
        out.append(rss)
    return out


def menu_frame_headless(game):
    """The first headless frame at which the main menu is up (found by halving)."""
    def reached(k):
        log = os.path.join(game.tmp, "menu-%d.log" % k)
        run(game.cmd("--frames", str(k), "--log-file", log))
        with open(log) as f:
            return "--> Main" in f.read()
    lo, hi = 1, 60
    while not reached(hi):
        lo, hi = hi, hi * 2
        if hi > 60 * 120:
            raise RuntimeError("the main menu never came up headless")
    while lo + 1 < hi:
        mid = (lo + hi) // 2
        if reached(mid):
            hi = mid
        else:
            lo = mid
    return hi


def startup_overhead(game, runs):
    waits = menu_frame_headless(game) / 60.0
    out = []
    env = game.window_env()
    for i in range(runs):
        log = os.path.join(game.tmp, "startup-%d.log" % i)
        cmd = game.pinned(game.cmd("--log-file", log, window=True))
        start = time.monotonic()
        proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seen = None
        while time.monotonic() - start < 60:
            try:
                with open(log) as f:
                    if "--> Main" in f.read():
                        seen = time.monotonic() - start
                        break
            except FileNotFoundError:
                pass
            time.sleep(0.005)
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        if seen is None:
            raise RuntimeError("the main menu never came up in the window")
        out.append(seen - waits)
    return out, waits


def show(name, values, unit, goal):
    med = statistics.median(values)
    print("%-44s median %9.2f %-6s range %.2f-%.2f  (%d runs; goal %s)" %
          (name, med, unit, min(values), max(values), len(values), goal))
    sys.stdout.flush()


def supports_fps_cap(binary):
    try:
        text = subprocess.run([binary, "--help"], capture_output=True, text=True, timeout=30).stdout
    except Exception:
        return False
    return "--fps-cap" in text


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("figures", nargs="*",
                   default=["rendered", "headless", "level", "mem-headless", "mem-window", "startup"])
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--binary", default=os.path.join(ROOT, "build", "bin", "airtime"))
    p.add_argument("--display", default=os.environ.get("DISPLAY", ":0"))
    p.add_argument("--first", type=int, default=150, help="older builds: frames before the measured stretch")
    p.add_argument("--last", type=int, default=600, help="older builds: frame that ends the measured stretch")
    p.add_argument("--frames", type=int, default=3500, help="frames of each rendered run")
    p.add_argument("--cores", default="0,1", help="the two cores rendered runs are pinned to")
    p.add_argument("--quality", default="", help="graphics quality levels for the rendered figures, e.g. 1,4 "
                   "(default: the game's own default)")
    a = p.parse_args()
    game = Game(a.binary, a.display)
    game.cores = a.cores
    qualities = [int(q) for q in a.quality.split(",") if q.strip()] or [None]
    names = {None: "default", 1: "Low", 2: "Medium", 3: "High", 4: "Ultra"}
    game.fps_cap = supports_fps_cap(a.binary)
    game.window_frames = a.frames if game.fps_cap else a.last
    try:
        figures = set(a.figures)
        if figures & {"headless", "level"}:
            whole, level = headless_figures(game, a.runs)
            if "headless" in figures:
                show("headless bot run, whole process", whole, "x", ">= 500 sim s / wall s")
                show("  the same per CPU second (less noisy)", game.headless_cpu, "x", "-")
            if "level" in figures:
                value, spread = level
                print("%-44s median %9.2f %-6s range %.2f-%.2f  (%d runs; goal %s)" %
                      ("headless bot run, level frames only", value, "x", min(spread), max(spread), a.runs, ">= 1000"))
        if "mem-headless" in figures:
            show("peak memory headless, one level", peak_memory(game, a.runs, False), "MB", "<= 40 MB")
        for q in qualities if "rendered" in figures else []:
            show("rendered frame rate in a level (1280x720), %s" % names.get(q, q),
                 rendered_fps(game, a.runs, a.first, a.last, q), "fps", ">= 60 fps")
        for q in qualities if "passes" in figures else []:
            for name, values in pass_times(game, a.runs, q).items():
                show("  %s pass, %s (ms per frame)" % (name, names.get(q, q)), values, "ms", "-")
        if "mem-window" in figures:
            show("peak memory in a window, one level", peak_memory(game, a.runs, True), "MB", "<= 150 MB")
        if "startup" in figures:
            values, waits = startup_overhead(game, a.runs)
            show("start-up to the menu beyond %.2f s of waits" % waits, values, "s", "<= 0.3 s")
    finally:
        shutil.rmtree(game.tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
