#!/usr/bin/env python3
"""The game beside floor-draw, run by run in one sitting: first frame, launch CPU, peak memory,
CPU at rest and while tiles slide, CPU per drawn frame. Needs an X display large enough for a
1080 x 1920 window and xdotool, for example:

  xvfb-run -a -s "-screen 0 1200x2000x24" bench/floor/measure.py \\
      --floor build/release/bench/floor/floor_draw --game now=build/release/app/railslide

Every program prints "first-frame" once its first frame is shown and "frames-drawn N" each
second (the game with --report-first-frame). CPU is user + system time of the process (every
thread, the software rasteriser's included), read from /proc, so a busy machine slows the runs
without inflating their CPU figures. Runs of the programs take turns; figures are medians."""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

TICK = os.sysconf("SC_CLK_TCK")
LEVELS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../content/levels/levels.json")


def largest_level(path=LEVELS):
    """The 1-based number of the shipped level with the most slots (the last of equal size)."""
    with open(path) as f:
        levels = json.load(f)["levels"]
    areas = [len(l["grid"]) * max((len(row) for row in l["grid"]), default=0) for l in levels]
    best = max(areas)
    return str(max(i for i, a in enumerate(areas) if a == best) + 1)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime, stime


def peak_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


class Program:
    """One run: the process, its stdout lines as they arrive, and the CPU read at each one."""

    def __init__(self, argv):
        self.lines = []  # (seconds since exec, line, cpu seconds then)
        self.cond = threading.Condition()
        self.start = time.monotonic()
        self.proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True, bufsize=1)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            at = time.monotonic() - self.start
            try:
                cpu = cpu_seconds(self.proc.pid)
            except OSError:
                cpu = float("nan")
            with self.cond:
                self.lines.append((at, line.strip(), cpu))
                self.cond.notify_all()

    def wait_line(self, prefix, after=0.0, limit=120.0):
        """The first line starting with prefix that arrived at or after `after` seconds."""
        with self.cond:
            ok = self.cond.wait_for(
                lambda: any(l[1].startswith(prefix) and l[0] >= after for l in self.lines)
                or self.proc.poll() is not None, timeout=limit)
            for line in self.lines:
                if line[1].startswith(prefix) and line[0] >= after:
                    return line
        raise RuntimeError(f"{self.proc.args[0]}: no '{prefix}' line (ok={ok})")

    def sleep_until(self, seconds):
        time.sleep(max(0.0, self.start + seconds - time.monotonic()))

    def window(self):
        out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                              str(self.proc.pid)], capture_output=True, text=True, timeout=60)
        return out.stdout.split()[0]

    def focus(self):
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window()], timeout=60, check=True)

    def finish(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.reader.join(timeout=10)


def window_figures(p, t0, t1):
    """CPU % of a core and CPU ms per drawn frame between the frame lines nearest t0 and t1."""
    a = p.wait_line("frames-drawn", t0)
    b = p.wait_line("frames-drawn", t1)
    frames = int(b[1].split()[1]) - int(a[1].split()[1])
    cpu = b[2] - a[2]
    return 100 * cpu / (b[0] - a[0]), (1000 * cpu / frames if frames else float("nan")), \
        frames / (b[0] - a[0])


class Runner:
    def __init__(self, floor, games, data_root, level):
        self.level = level
        self.floor = floor
        self.games = games
        self.data_root = data_root

    def argv(self, who, size="540x960", extra=(), frames=None):
        if who == "floor":
            return [self.floor, size, str(frames or 0)]
        data = tempfile.mkdtemp(dir=self.data_root)
        argv = [self.games[who], "--report-first-frame", "--seed", "7", "--data-dir", data,
                "--size", size, *extra]
        return argv + (["--frames", str(frames)] if frames else [])

    def one_frame(self, who, extra=()):
        argv = self.argv(who, extra=extra, frames=1)
        start = time.monotonic()
        proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                bufsize=1)
        first = None
        for line in proc.stdout:
            if first is None and line.startswith("first-frame"):
                first = (time.monotonic() - start) * 1000
        _, status, ru = os.wait4(proc.pid, 0)
        proc.returncode = status
        if first is None:
            raise RuntimeError(f"{argv[0]}: no first frame")
        return first, (ru.ru_utime + ru.ru_stime) * 1000, ru.ru_maxrss / 1024

    def rest(self, who, extra=()):
        """Peak RSS at 2 s; CPU at rest from 5 s to 15 s with the window focused."""
        p = Program(self.argv(who, extra=extra))
        try:
            p.sleep_until(2)
            peak2 = peak_mib(p.proc.pid)
            p.focus()
            p.sleep_until(4)
            p.focus()
            cpu, per_frame, fps = window_figures(p, 5, 15)
        finally:
            p.finish()
        return peak2, cpu, fps

    def play(self, who):
        """Peak RSS after 30 s of autoplay (floor-draw: after 30 s of drawing)."""
        extra = () if who == "floor" else ("--autoplay",)
        p = Program(self.argv(who, extra=extra))
        try:
            p.sleep_until(2)
            p.focus()
            p.sleep_until(32)
            peak = peak_mib(p.proc.pid)
        finally:
            p.finish()
        return peak

    def slide(self, who, size):
        """The level with a tile slid left and right without pause, from 4 s; measured 5-15 s."""
        extra = () if who == "floor" else ("--level", self.level)
        p = Program(self.argv(who, size=size, extra=extra))
        keys = None
        try:
            p.sleep_until(3)
            p.focus()
            if who != "floor":
                # A key a little quicker than a slide: the next is there as the last one lands.
                keys = subprocess.Popen(["xdotool", "key", "--delay", "120"] +
                                        ["Left", "Right"] * 70, stdout=subprocess.DEVNULL)
            cpu, per_frame, fps = window_figures(p, 5, 15)
        finally:
            if keys:
                keys.kill()
                keys.wait()
            p.finish()
        return cpu, per_frame, fps


def median(values):
    return statistics.median(values) if values else float("nan")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--floor", required=True)
    ap.add_argument("--game", action="append", required=True, metavar="NAME=BINARY")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--only", default="launch,rest,play,slide")
    ap.add_argument("--level", help="1-based level to launch and slide on (default: the largest)")
    args = ap.parse_args()
    games = dict(g.split("=", 1) for g in args.game)
    who_all = ["floor", *games]
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    data_root = tempfile.mkdtemp(prefix="railslide-measure-")
    level = args.level or largest_level()
    r = Runner(args.floor, games, data_root, level)
    only = args.only.split(",")
    res = {}

    def add(key, who, value):
        res.setdefault(key, {}).setdefault(who, []).append(value)

    def load():
        return os.getloadavg()[0]

    loads = []
    try:
        for run in range(args.runs):
            for who in who_all:
                loads.append(load())
                if "launch" in only:
                    menu = r.one_frame(who)[:2]
                    # floor-draw has one frame of its own to show: it stands beside both.
                    board = menu if who == "floor" else r.one_frame(who, ("--level", level))[:2]
                    for where, (first, cpu) in (("menu", menu), (f"level {level}", board)):
                        add(f"first frame, {where} (ms)", who, first)
                        add(f"CPU of a one-frame launch, {where} (ms)", who, cpu)
                if "rest" in only:
                    peak2, menu, _ = r.rest(who)
                    add("peak RSS at 2 s (MiB)", who, peak2)
                    board = menu if who == "floor" else r.rest(who, ("--level", level))[1]
                    add("CPU at rest, menu (% of a core)", who, menu)
                    add(f"CPU at rest, level {level} (% of a core)", who, board)
                if "play" in only:
                    add("peak RSS after 30 s of autoplay (MiB)", who, r.play(who))
                if "slide" in only:
                    for size in ("540x960", "1080x1920"):
                        cpu, per_frame, fps = r.slide(who, size)
                        add(f"CPU sliding, level {level}, {size} (% of a core)", who, cpu)
                        add(f"CPU per drawn frame sliding, {size} (ms)", who, per_frame)
                        add(f"frames drawn a second sliding, {size}", who, fps)
            print(f"run {run + 1} done, load {load():.1f}", file=sys.stderr, flush=True)
    finally:
        shutil.rmtree(data_root, ignore_errors=True)

    print(f"{args.runs} runs each, taking turns; load average during the runs: "
          f"{min(loads):.1f} to {max(loads):.1f} (median {median(loads):.1f}) on {os.cpu_count()} cores")
    names = who_all
    print("| figure | " + " | ".join(names) + " | " +
          " | ".join(f"{g} / floor" for g in games) + " |")
    print("|---" * (1 + len(names) + len(games)) + "|")
    for key, per in res.items():
        cells = []
        for who in names:
            v = per.get(who)
            cells.append(f"{median(v):.1f} ({min(v):.1f}-{max(v):.1f})" if v else "")
        ratios = []
        f = median(per["floor"]) if "floor" in per else None
        for g in games:
            if f and g in per:
                m = median(per[g])
                ratios.append(f"{m - f:+.1f} MiB" if "MiB" in key else f"{m / f:.2f}x")
            else:
                ratios.append("")
        print(f"| {key} | " + " | ".join(cells) + " | " + " | ".join(ratios) + " |")


if __name__ == "__main__":
    main()
