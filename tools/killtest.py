#!/usr/bin/env python3
"""Kill test: SIGKILLs the real game at random moments and checks that nothing is lost.

One data folder lives through every round, so progress piles up as a player's would. Each
round is one of:

  play     the bot plays a ramp level (headless autoplay); the game is killed at a random
           moment of the run, from start-up to the end screen
  save     the same, killed within a few milliseconds after the finish, while the level's
           result is being written
  two      two copies start on the folder at once; one of them must refuse with exit code 3;
           one or both are killed at random moments

After every round: the save file must read (airtime-save dump), the progress record must read
(airtime-save progress), no record may have been kept aside as unreadable (airtime-save
quarantine), and every level whose end the log showed as complete ("WaitComplete --> Complete")
must still be in the progress record, its season's stars never falling and the finished-level
count ("RateCount") at least the number of completions seen.

  tools/killtest.py --kills 200            # the full run (a few minutes)
  tools/killtest.py --kills 10 --seed 3    # a short one

--kills counts the SIGKILLs that landed (rounds whose game ended first do not count).

Exit code 0 when every check held, 1 with the failures listed otherwise, 2 for bad arguments.
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

FOLDER_IN_USE = 3
COMPLETE_LINE = "StateChanged: WaitComplete --> Complete"
FINISH_LINE = "StateChanged: Play --> WaitComplete"
PACKAGE_SAVE = "com.airtime.carstunt.gd"
SEASON0_LEVELS = 12


class Checker:
    def __init__(self, tool, data_dir):
        self.tool = tool
        self.data_dir = data_dir
        self.completed = set()  # level ids whose completion the log showed
        self.completions = 0    # levels completed, counting replays
        self.stars = 0          # season 0's stars at the last check
        self.failures = []

    def run_tool(self, *args):
        return subprocess.run([self.tool, *args], capture_output=True, text=True, timeout=30)

    def note_log(self, log_path, level):
        try:
            with open(log_path, encoding="utf-8", errors="replace") as f:
                if COMPLETE_LINE in f.read():
                    self.completed.add(level)
                    self.completions += 1
                    return True
        except FileNotFoundError:
            pass
        return False

    def check(self, round_name):
        def fail(what):
            self.failures.append(f"{round_name}: {what}")

        save = os.path.join(self.data_dir, PACKAGE_SAVE)
        if os.path.exists(save):
            r = self.run_tool("dump", save)
            if r.returncode != 0:
                fail(f"the save file does not read: {r.stderr.strip()}")
        if not os.path.exists(os.path.join(self.data_dir, "airtime.db")):
            if self.completed:
                fail("the data store is gone")
            return
        r = self.run_tool("progress", self.data_dir)
        if r.returncode != 0:
            if self.completed or "no progress record" not in r.stderr:
                fail(f"the progress record does not read: {r.stderr.strip()}")
            return
        try:
            progress = json.loads(r.stdout)
        except json.JSONDecodeError as e:
            fail(f"the progress record is not JSON: {e}")
            return
        seasons = [s for s in progress.get("rampSeason", []) if s.get("id") == 0]
        stored = {}
        stars = 0
        if seasons:
            stars = seasons[0].get("totalStar", 0)
            for level in seasons[0].get("levels", []):
                stored[level.get("levelID")] = level.get("mainMission", {}).get("missionStar", 0)
        lost = sorted(level for level in self.completed if level not in stored)
        if lost:
            fail(f"completed level(s) {lost} missing from the progress record")
        if stars < self.stars:
            fail(f"season 0's stars fell from {self.stars} to {stars}")
        self.stars = max(self.stars, stars)
        # Every finish counts one in "RateCount", saved before the level completes.
        settings = self.run_tool("settings", self.data_dir)
        rate = 0
        for line in settings.stdout.splitlines():
            key, _, rest = line.partition("\t")
            if key == "RateCount":
                rate = int(rest.split("\t")[1])
        if settings.returncode != 0:
            fail(f"the settings do not read: {settings.stderr.strip()}")
        elif rate < self.completions:
            fail(f"RateCount is {rate} after {self.completions} completed levels")
        q = self.run_tool("quarantine", self.data_dir)
        if q.returncode != 0:
            fail(f"the kept records cannot be listed: {q.stderr.strip()}")
        elif q.stdout.strip():
            fail(f"a progress record was kept aside: {q.stdout.strip()}")


def start_game(binary, data_dir, level, log_path):
    return subprocess.Popen(
        [binary, "--headless", "--autoplay", "--start-level", f"SS0_LV{level}", "--unlock-all", "--seconds", "300", "--quiet",
         "--data-dir", data_dir, "--log-file", log_path],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


def kill(process):
    """SIGKILL unless it already ended; True when the kill landed."""
    if process.poll() is not None:
        return False
    process.send_signal(signal.SIGKILL)
    process.wait()
    return True


def wait_for_line(process, log_path, line, timeout):
    """Polls the log until `line` shows; False when the game ended or the time ran out first."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            with open(log_path, encoding="utf-8", errors="replace") as f:
                if line in f.read():
                    return True
        except FileNotFoundError:
            pass
        if process.poll() is not None:
            return False
        time.sleep(0.0005)
    return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kills", type=int, default=200,
                        help="SIGKILLs to land (default 200); rounds go on until that many did")
    parser.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    parser.add_argument("--bin-dir", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin"),
                        help="folder holding airtime and airtime-save (default build/bin)")
    parser.add_argument("--keep", action="store_true", help="keep the data folder and logs")
    args = parser.parse_args()
    if args.kills < 1:
        parser.error("--kills must be at least 1")
    binary = os.path.join(args.bin_dir, "airtime")
    tool = os.path.join(args.bin_dir, "airtime-save")
    for path in (binary, tool):
        if not os.access(path, os.X_OK):
            print(f"killtest: no executable {path} (build first or pass --bin-dir)", file=sys.stderr)
            return 2

    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="airtime-killtest-")
    data_dir = os.path.join(work, "data")
    os.makedirs(data_dir)
    checker = Checker(tool, data_dir)
    counts = {"play": 0, "save": 0, "two": 0}
    landed = {"play": 0, "save": 0, "two": 0}
    refused = 0
    run_seconds = 0.6  # a whole level's run, learnt from the runs that end by themselves
    started = time.monotonic()

    i = -1
    while sum(landed.values()) < args.kills:
        i += 1
        kind = rng.choices(["play", "save", "two"], weights=[5, 3, 2])[0]
        counts[kind] += 1
        level = i % SEASON0_LEVELS
        log = os.path.join(work, f"round{i:03d}.log")
        name = f"round {i} ({kind}, SS0_LV{level})"
        if kind in ("play", "save"):
            t0 = time.monotonic()
            game = start_game(binary, data_dir, level, log)
            if kind == "play":
                deadline = t0 + rng.uniform(0, run_seconds)
                while time.monotonic() < deadline and game.poll() is None:
                    time.sleep(0.001)
            elif wait_for_line(game, log, FINISH_LINE, 30):
                time.sleep(rng.uniform(0, 0.02))
            if kill(game):
                landed[kind] += 1
            else:
                err = game.stderr.read() if game.stderr else ""
                if game.returncode != 0:
                    checker.failures.append(f"{name}: the game ended with {game.returncode}: {err.strip()[-300:]}")
                elif kind == "play":
                    run_seconds = 0.8 * run_seconds + 0.2 * (time.monotonic() - t0)
            if game.stderr:
                game.stderr.close()
            checker.note_log(log, level)
        else:
            logs = [log, log.replace(".log", "b.log")]
            games = [start_game(binary, data_dir, level, logs[0]), start_game(binary, data_dir, level, logs[1])]
            # Most kills fall in the start-up, while the two race for the folder.
            deadlines = [time.monotonic() + rng.uniform(0, 0.25 if rng.random() < 0.7 else run_seconds) for _ in games]
            if rng.random() < 0.5:
                deadlines[rng.randrange(2)] = float("inf")  # one copy runs to its end
            while any(g.poll() is None and time.monotonic() < d for g, d in zip(games, deadlines)):
                for g, d in zip(games, deadlines):
                    if time.monotonic() >= d:
                        kill(g)
                time.sleep(0.001)
            for g, d in zip(games, deadlines):
                if d == float("inf"):
                    g.wait(timeout=60)
                elif kill(g):
                    landed[kind] += 1
            codes = [g.returncode for g in games]
            errors = [g.stderr.read() if g.stderr else "" for g in games]
            for g in games:
                if g.stderr:
                    g.stderr.close()
            ended = [c for c in codes if c >= 0]
            if ended.count(0) == 2:
                checker.failures.append(f"{name}: both copies ran on one data folder")
            for code, err in zip(codes, errors):
                if code == FOLDER_IN_USE:
                    refused += 1
                    if "is in use by another copy of the game" not in err:
                        checker.failures.append(f"{name}: refused without saying why: {err.strip()}")
                elif code > 0:
                    checker.failures.append(f"{name}: a copy ended with {code}: {err.strip()[-300:]}")
            for path in logs:
                checker.note_log(path, level)
        checker.check(name)

    elapsed = time.monotonic() - started
    total_landed = sum(landed.values())
    print(f"killtest: {i + 1} rounds in {elapsed:.1f} s (seed {args.seed}): "
          + ", ".join(f"{k} {counts[k]} ({landed[k]} killed)" for k in counts)
          + f"; {total_landed} SIGKILLs landed, {refused} second copies refused")
    print(f"killtest: {checker.completions} level completions ({len(checker.completed)} different levels) all kept, "
          f"season 0 stars {checker.stars}")
    if args.keep:
        print(f"killtest: data and logs kept in {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)
    if checker.failures:
        print(f"killtest: {len(checker.failures)} failure(s):", file=sys.stderr)
        for failure in checker.failures:
            print("  " + failure, file=sys.stderr)
        return 1
    print("killtest: every file readable, no completed level lost")
    return 0


if __name__ == "__main__":
    sys.exit(main())
