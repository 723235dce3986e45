#!/usr/bin/env python3
"""The game's performance report: every figure run several times, printed as a markdown table of
medians and ranges (progress goes to stderr as it runs; the table to stdout at the end).

  headless      simulated seconds per wall second of a headless bot run of SS0_LV0, process
                start to exit (content loading included), and per CPU second
  level         the same, counting only the level's own frames (Ready to Complete)
  frame         headless cost of one frame in each mode (Google Benchmark, build/bin/airtime_bench:
                the bot plays a whole ramp level, jump level and city run, its loading included,
                divided by its frames)
  scaling       headless frame of SS0_LV0 with 0 to 1600 extra physics props (Google Benchmark)
  rendered      frame rate of each mode's level in a 1280x720 window on llvmpipe, at each quality
  passes        where a rendered frame's time goes, pass by pass (--pass-timing); not by default
  startup       seconds from process start to the interactive main menu in a window, minus the
                start-up's own timed waits (the game time a headless run needs to get there)
  mem-headless  peak resident memory of the headless bot run of SS0_LV0
  mem-window    peak resident memory of the window runs of SS0_LV0, at each quality
  saves         .gd save, .gd load, both, and one progress save (Google Benchmark)

Modes of the rendered figures: ramp (SS0_LV0), sunset (SS1_LV0), jump (JUMP_LV0), city
(SpecialCityLevel); the bot plays each through --start-level --autoplay --unlock-all.

Every run is pinned to the measurement cores (--cores, default 0,1; taskset), window runs with
LP_NUM_THREADS set to their number. Window runs need an X display: without --display the report
starts a private Xvfb (1280x720x24) on the same cores and stops it at the end; a --display that
cannot be opened stops the report before any run.

Needs python3, the built game and benchmarks (build/bin/airtime, build/bin/airtime_bench), and for
the window figures Xvfb and Mesa (llvmpipe), all installed by scripts/install-deps.sh.

  tools/perf/report.py                              # every figure, 5 runs each (about 30 minutes)
  tools/perf/report.py --quick                      # 3 runs each and shorter window runs
  tools/perf/report.py headless level mem-headless  # only these figures
  tools/perf/report.py rendered --modes ramp,jump --quality 1,4
  tools/perf/report.py --cores 2,3 --display :5 rendered passes
"""
import argparse
import ctypes
import ctypes.util
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LEVEL = "SS0_LV0"
MODES = {"ramp": "SS0_LV0", "sunset": "SS1_LV0", "jump": "JUMP_LV0", "city": "SpecialCityLevel"}
QUALITY_NAMES = {1: "Low", 2: "Medium", 3: "High", 4: "Ultra"}
FIGURES = ["headless", "level", "frame", "scaling", "rendered", "passes", "startup", "mem-headless",
           "mem-window", "saves"]
DEFAULT_FIGURES = [f for f in FIGURES if f != "passes"]
SERVICES = {"ads": {"overlay": "off"}, "consent": {"form": "policy", "formPolicy": "Consent"}}
LEVEL_RATE = re.compile(r"\[DirectLevelStart\] (\S+): (\d+) frames in the level at ([0-9.]+) frames per wall second")
STARTED = time.monotonic()


def progress(text):
    print("[%6.1f s] %s" % (time.monotonic() - STARTED, text), file=sys.stderr, flush=True)


def run(cmd, env=None, timeout=900):
    """Runs cmd to its end; returns (wall seconds, its output, CPU seconds, peak RSS in MB)."""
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
        code = os.waitstatus_to_exitcode(status)
        out.seek(0)
        text = out.read().decode(errors="replace")
    if code != 0:
        raise RuntimeError("exit %d: %s\n%s" % (code, " ".join(cmd), text[-2000:]))
    return wall, text, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


# ---- the X display ---------------------------------------------------------------------------

def display_opens(name):
    """Whether an X client can connect to the display (through Xlib, as the game does)."""
    path = ctypes.util.find_library("X11")
    if not path:
        raise RuntimeError("libX11 is missing; install the packages of scripts/install-deps.sh")
    xlib = ctypes.CDLL(path)
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    handle = xlib.XOpenDisplay(name.encode())
    if not handle:
        return False
    xlib.XCloseDisplay(handle)
    return True


class PrivateXvfb:
    """An Xvfb of our own on a display number no other server holds (from :400 up, clear of the
    low numbers desktops and other tools pick)."""

    def __init__(self, pin):
        if not shutil.which("Xvfb"):
            raise RuntimeError("Xvfb is missing; install the packages of scripts/install-deps.sh or pass --display")
        self.proc = None
        for number in range(400, 500):
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            self.display = ":%d" % number
            self.proc = subprocess.Popen(pin(["Xvfb", self.display, "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                                              "-noreset"]), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 10
            while self.proc.poll() is None and time.monotonic() < deadline:
                if display_opens(self.display):
                    return
                time.sleep(0.05)
            self.stop()  # lost the number to another server, or too slow: the next one
        raise RuntimeError("could not start an Xvfb; pass --display")

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


# ---- the game --------------------------------------------------------------------------------

class Game:
    def __init__(self, binary, cores):
        self.binary = binary
        self.cores = cores
        self.display = None
        self.renderer = None
        self.tmp = tempfile.mkdtemp(prefix="airtime-perf-")
        self.services = os.path.join(self.tmp, "services.json")
        with open(self.services, "w") as f:
            json.dump(SERVICES, f)

    def pin(self, cmd):
        return ["taskset", "-c", self.cores] + cmd

    def cmd(self, *extra, window=False):
        """A pinned command line of the game on a fresh data folder."""
        data = tempfile.mkdtemp(dir=self.tmp)
        base = [self.binary, "--data-dir", data, "--services", self.services, "--quiet"]
        if not window:
            base.append("--headless")
        return self.pin(base + list(extra))

    def window_env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env["LP_NUM_THREADS"] = str(len(cpu_list(self.cores)))
        env["SDL_AUDIODRIVER"] = env.get("SDL_AUDIODRIVER", "dummy")
        return env

    def logged_run(self, *extra, window=False):
        """One run with a log file; returns (wall, cpu, rss, the log's text)."""
        log = os.path.join(self.tmp, "run.log")
        wall, _, cpu, rss = run(self.cmd(*extra, "--log-file", log, window=window),
                                env=self.window_env() if window else None)
        with open(log) as f:
            text = f.read()
        os.remove(log)
        return wall, cpu, rss, text


def cpu_list(cores):
    out = []
    for part in cores.split(","):
        lo, _, hi = part.partition("-")
        out.extend(range(int(lo), int(hi or lo) + 1))
    return out


def level_rate(text, scene):
    """The level's own frames and frames per wall second, as the game logs them at its end."""
    for match in LEVEL_RATE.finditer(text):
        if match.group(1) == scene:
            return int(match.group(2)), float(match.group(3))
    raise RuntimeError("the run logged no frame rate of the level %s" % scene)


def frames_of(text):
    for line in reversed(text.splitlines()):
        if "ended after" in line:
            return int(line.split("ended after")[1].split()[0])
    raise RuntimeError("no frame count in the output")


class Results:
    """Rows of the table, in the order they were measured."""

    def __init__(self):
        self.rows = []

    def add(self, name, values, unit, goal="", note=""):
        values = [v for v in values if v is not None]
        if not values:
            return
        med = statistics.median(values)
        self.rows.append((name, med, min(values), max(values), len(values), unit, goal, note))
        progress("  = %s: median %s %s (%s to %s)" % (name, fmt(med), unit, fmt(min(values)), fmt(max(values))))

    def markdown(self):
        lines = ["| Figure | Median | Range | Runs | Goal | Note |", "|---|---:|---:|---:|---|---|"]
        for name, med, lo, hi, n, unit, goal, note in self.rows:
            lines.append("| %s | %s %s | %s to %s | %d | %s | %s |" % (name, fmt(med), unit, fmt(lo), fmt(hi), n,
                                                                      goal, note))
        return "\n".join(lines)


def fmt(v):
    if v >= 100:
        return "%.0f" % v
    if v >= 10:
        return "%.1f" % v
    return "%.2f" % v if v >= 0.1 else "%.3f" % v


# ---- headless whole-process runs ---------------------------------------------------------------

def headless_figures(game, runs, results, figures):
    whole, per_cpu, level, rss = [], [], [], []
    for i in range(runs):
        wall, cpu, peak, text = game.logged_run("--autoplay", "--start-level", LEVEL)
        frames = frames_of(text)
        _, rate = level_rate(text, LEVEL)
        whole.append(frames / 60.0 / wall)
        per_cpu.append(frames / 60.0 / max(cpu, 1e-6))
        level.append(rate / 60.0)
        rss.append(peak)
        progress("headless %s run %d/%d: %.2f s wall, %d frames, %.0f x whole, %.0f x level, %.1f MB"
                 % (LEVEL, i + 1, runs, wall, frames, whole[-1], level[-1], peak))
    if "headless" in figures:
        results.add("headless bot run of %s, whole process (start to exit)" % LEVEL, whole,
                    "sim s / wall s", ">= 500")
        results.add("the same per CPU second", per_cpu, "sim s / CPU s")
    if "level" in figures:
        results.add("headless bot run of %s, the level's frames only" % LEVEL, level, "sim s / wall s", ">= 1000")
    if "mem-headless" in figures:
        results.add("peak memory headless, %s" % LEVEL, rss, "MB", "<= 40 MB")


# ---- window runs -----------------------------------------------------------------------------

def rendered_run(game, scene, quality, seconds, *extra):
    """One uncapped window bot run of the level; returns (fps of the level's frames, peak MB,
    the log, the level's frames)."""
    _, _, rss, text = game.logged_run("--autoplay", "--unlock-all", "--start-level", scene, "--fps-cap", "0",
                                      "--quality", str(quality), "--seconds", str(seconds), "--width", "1280", "--height", "720",
                                      *extra, window=True)
    frames, fps = level_rate(text, scene)
    if frames < 30:
        progress("  (only %d frames in the level: a longer --seconds gives a steadier figure)" % frames)
    return fps, rss, text, frames


def rendered_figures(game, runs, modes, qualities, seconds, results, figures):
    renderer = None
    memory = {}
    for mode in modes:
        scene = MODES[mode]
        for q in qualities:
            fps = []
            for i in range(runs):
                value, rss, text, frames = rendered_run(game, scene, q, seconds)
                renderer = renderer or re.search(r"DesktopHost: ([^\n]*OpenGL[^\n]*)", text)
                fps.append(value)
                if scene == LEVEL:
                    memory.setdefault(q, []).append(rss)
                progress("rendered %s %s run %d/%d: %.1f fps over %d frames in the level, %.0f MB"
                         % (scene, QUALITY_NAMES[q], i + 1, runs, value, frames, rss))
            if "rendered" in figures:
                results.add("rendered frame rate, %s %s, %s" % (mode, scene, QUALITY_NAMES[q]), fps, "fps",
                            ">= 60" if q == 1 else "")
    if renderer:
        game.renderer = renderer.group(1).strip()
        progress("renderer: " + game.renderer)
    return memory


def window_memory(game, runs, qualities, seconds, results, memory):
    for q in qualities:
        values = memory.get(q)
        if not values:
            values = []
            for i in range(runs):
                values.append(rendered_run(game, LEVEL, q, seconds)[1])
                progress("window memory %s %s run %d/%d: %.0f MB" % (LEVEL, QUALITY_NAMES[q], i + 1, runs, values[-1]))
        results.add("peak memory in a window, %s, %s" % (LEVEL, QUALITY_NAMES[q]), values, "MB",
                    "<= 150 MB" if q == 1 else "")


def pass_figures(game, runs, qualities, seconds, results):
    """Mean milliseconds of each render pass, from the game's --pass-timing line
    ("Render passes: shadow 1.20 ms, opaque 5.10 ms, ...")."""
    for q in qualities:
        per_pass = {}
        for i in range(runs):
            text = rendered_run(game, LEVEL, q, seconds, "--pass-timing")[2]
            lines = [l for l in text.splitlines() if "Render passes: " in l]
            if not lines:
                raise RuntimeError("the window run logged no pass timings")
            body = lines[-1].split("Render passes: ")[1].split(";")[0]
            for item in body.split(","):
                name, ms = item.split()[0], float(item.split()[1])
                per_pass.setdefault(name, []).append(ms)
            progress("passes %s run %d/%d: %s" % (QUALITY_NAMES[q], i + 1, runs, body))
        for name, values in per_pass.items():
            results.add("render pass %s, %s %s (every drawn frame of the run)" % (name, LEVEL, QUALITY_NAMES[q]), values,
                        "ms per frame")


def menu_frame_headless(game):
    """The first headless frame at which the main menu is up (found by halving)."""
    def reached(k):
        return "--> Main" in game.logged_run("--frames", str(k))[3]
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


def startup_figures(game, runs, results):
    waits = menu_frame_headless(game) / 60.0
    progress("start-up: the menu is up after %.2f s of game time headless" % waits)
    out = []
    env = game.window_env()
    for i in range(runs):
        log = os.path.join(game.tmp, "startup-%d.log" % i)
        cmd = game.cmd("--log-file", log, window=True)
        start = time.monotonic()
        proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seen = None
        while time.monotonic() - start < 60 and proc.poll() is None:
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
        progress("start-up run %d/%d: menu after %.2f s, %.2f s beyond the waits" % (i + 1, runs, seen, out[-1]))
    results.add("start-up in a window to the interactive menu, beyond %.2f s of waits" % waits, out, "s", "<= 0.3 s")


# ---- Google Benchmark ------------------------------------------------------------------------

BENCH_FRAME = [
    ("BM_BotPlaysLevel/season:0/level:0/", "ramp SS0_LV0"),
    ("BM_BotPlaysLevel/season:1/level:5/", "ramp SS1_LV5"),
    ("BM_BotPlaysJumpLevel/level:0/style:2/", "jump JUMP_LV0 (boosted)"),
    ("BM_BotPlaysCityRun/", "special city run"),
]
BENCH_SCALING = "BM_RampLevelFrameWithProps/props:"
BENCH_SAVES = [
    ("BM_SaveFileSave/", ".gd save (to /tmp, flushed)"),
    ("BM_SaveFileLoad/", ".gd load"),
    ("BM_SaveThenLoad/", ".gd save then load"),
    ("BM_ProgressSave/0/", "one progress save (synchronous=FULL, the game's)"),
    ("BM_ProgressSave/1/", "one progress save (synchronous=NORMAL)"),
]
UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def bench_runs(game, bench, pattern, runs, min_time):
    """Runs the benchmarks matching the pattern `runs` times over; returns {name: [entries]}, one
    entry per repetition."""
    out = os.path.join(game.tmp, "bench.json")
    cmd = game.pin([bench, "--benchmark_filter=" + pattern, "--benchmark_repetitions=%d" % runs,
                    "--benchmark_min_time=%g" % min_time, "--benchmark_out=" + out, "--benchmark_out_format=json"])
    progress("benchmarks: " + " ".join(cmd[3:6]))
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    for line in proc.stdout:
        if line.startswith("BM_") and not re.search(r"_(mean|median|stddev|cv) ", line):
            progress("  " + line.rstrip())
    if proc.wait() != 0:
        raise RuntimeError("%s failed (exit %d)" % (bench, proc.returncode))
    with open(out) as f:
        entries = json.load(f)["benchmarks"]
    grouped = {}
    for e in entries:
        if e.get("run_type") != "iteration":
            continue
        if e.get("error_occurred"):
            raise RuntimeError("%s: %s" % (e["name"], e.get("error_message")))
        grouped.setdefault(re.sub(r"/real_time$", "", e["run_name"]) + "/", []).append(e)
    return grouped


def ms_of(entry):
    return entry["real_time"] * UNIT_MS[entry["time_unit"]]


def bench_figures(game, bench, runs, min_time, results, figures):
    if not os.path.exists(bench):
        raise RuntimeError("%s is missing; build the benchmarks (cmake --build build)" % bench)
    patterns = []
    if "frame" in figures:
        patterns += [n for n, _ in BENCH_FRAME]
    if "scaling" in figures:
        patterns.append(BENCH_SCALING)
    if "saves" in figures:
        patterns += [n for n, _ in BENCH_SAVES]
    # A trailing slash names one benchmark exactly; Google Benchmark adds "/real_time" to some.
    pattern = "^(" + "|".join(re.escape(p.rstrip("/")) + "(/real_time)?$" if p.endswith("/") else re.escape(p)
                              for p in patterns) + ")"
    grouped = bench_runs(game, bench, pattern, runs, min_time)

    def entries(name):
        if name not in grouped:
            raise RuntimeError("no benchmark %s in %s" % (name.rstrip("/"), bench))
        return grouped[name]

    if "frame" in figures:
        for name, label in BENCH_FRAME:
            sim = [e["sim_s"] for e in entries(name)]
            results.add("headless frame, %s" % label, [1e6 / (60.0 * s) for s in sim], "us",
                        note="%.0f sim s / wall s" % statistics.median(sim))
    if "scaling" in figures:
        base = None
        for name in sorted((n for n in grouped if n.startswith(BENCH_SCALING)),
                           key=lambda n: int(n[len(BENCH_SCALING):].rstrip("/"))):
            props = int(name[len(BENCH_SCALING):].rstrip("/"))
            values = [1000 * ms_of(e) for e in entries(name)]
            base = statistics.median(values) if props == 0 else base
            note = "" if props == 0 or base is None else "+%.1f us per 100 props" % (
                (statistics.median(values) - base) / (props / 100.0))
            results.add("headless frame of SS0_LV0 with %d extra props" % props, values, "us", note=note)
    if "saves" in figures:
        for name, label in BENCH_SAVES:
            results.add(label, [ms_of(e) for e in entries(name)], "ms",
                        "< 1 ms" if name.startswith("BM_SaveThenLoad") else
                        "< 2 ms" if name.startswith("BM_ProgressSave/0") else "")


# ---- the command -----------------------------------------------------------------------------

def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("figures", nargs="*", help="figures to measure (default: all but passes): " + " ".join(FIGURES))
    p.add_argument("--quick", action="store_true", help="3 runs of each figure and shorter window runs")
    p.add_argument("--runs", type=int, help="runs (and benchmark repetitions) of each figure (default 5, quick 3)")
    p.add_argument("--modes", default=",".join(MODES), help="modes of the rendered figures: " + ",".join(MODES))
    p.add_argument("--quality", default="1,2,3,4", help="qualities of the window figures, 1 Low to 4 Ultra")
    p.add_argument("--seconds", type=float, help="length of each window run in seconds (default 20, quick 15)")
    p.add_argument("--cores", default="0,1", help="the cores every run is pinned to")
    p.add_argument("--display", help="an X display for the window runs (default: a private Xvfb)")
    p.add_argument("--binary", default=os.path.join(ROOT, "build", "bin", "airtime"))
    p.add_argument("--bench", default=os.path.join(ROOT, "build", "bin", "airtime_bench"))
    a = p.parse_args()
    figures = set(a.figures or DEFAULT_FIGURES)
    unknown = figures - set(FIGURES)
    modes = [m.strip() for m in a.modes.split(",") if m.strip()]
    bad_modes = [m for m in modes if m not in MODES]
    qualities = [int(q) for q in a.quality.split(",") if q.strip()]
    if unknown or bad_modes or not qualities or any(q not in QUALITY_NAMES for q in qualities):
        p.error("unknown figures %s, modes %s or qualities %s" % (sorted(unknown), bad_modes, a.quality))
    runs = a.runs or (3 if a.quick else 5)
    seconds = a.seconds or (15 if a.quick else 20)
    if not shutil.which("taskset"):
        p.error("taskset (util-linux) is missing")
    game = Game(a.binary, a.cores)
    results = Results()
    xvfb = None
    try:
        uptime = subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()
        progress("load before: " + uptime)
        if figures & {"rendered", "passes", "startup", "mem-window"}:
            if a.display:
                if not display_opens(a.display):
                    raise RuntimeError("cannot open the X display %s" % a.display)
                game.display = a.display
            else:
                xvfb = PrivateXvfb(game.pin)
                game.display = xvfb.display
                progress("started a private Xvfb on %s (cores %s)" % (game.display, a.cores))
        if figures & {"headless", "level", "mem-headless"}:
            headless_figures(game, runs, results, figures)
        if figures & {"frame", "scaling", "saves"}:
            bench_figures(game, a.bench, runs, 0.2 if a.quick else 0.5, results, figures)
        memory = {}
        if "rendered" in figures:
            memory = rendered_figures(game, runs, modes, qualities, seconds, results, figures)
        if "mem-window" in figures:
            window_memory(game, runs, qualities, seconds, results, memory)
        if "passes" in figures:
            pass_figures(game, runs, qualities, seconds, results)
        if "startup" in figures:
            startup_figures(game, runs, results)
        after = subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()
        progress("load after: " + after)
    except RuntimeError as e:
        print("report.py: " + str(e), file=sys.stderr)
        if results.rows:
            print(results.markdown())
        return 1
    finally:
        if xvfb:
            xvfb.stop()
        shutil.rmtree(game.tmp, ignore_errors=True)
    print("Cores %s; window runs %s s each at 1280x720, LP_NUM_THREADS=%d%s; load before: %s; after: %s\n"
          % (a.cores, fmt(seconds), len(cpu_list(a.cores)), ", " + game.renderer if game.renderer else "",
             uptime.split("load average:")[-1].strip(), after.split("load average:")[-1].strip()))
    print(results.markdown())
    return 0


if __name__ == "__main__":
    sys.exit(main())
