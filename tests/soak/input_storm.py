#!/usr/bin/env python3
"""Random input against the running clock, checked after every event.

Sends real X input through xdotool (taps and held clicks of every button,
drags to anywhere on the screen, keys, held arrows and Shift, Ctrl+wheel,
zoom keys, pauses) to the clock's window, and after each event checks that:
  - the clock is alive: its process runs and its window's thread goes on
    waking (it is not stuck in a loop or a wait);
  - the settings file is valid and in range: one [Tokivu] section, each key
    once, every value one the clock writes, the place on the screen;
  - the window is reachable: mapped, at least 40 pixels of it across and
    down on the screen;
  - memory, threads and open files stay flat: after a warm-up that goes
    through every zoom and the panel, none grows past what it reached then.

Every event is written to the log as one JSON line before it is sent, with
what the checks saw after it, so that a run can be replayed (--replay LOG)
event for event. The events come from a generator seeded with --seed.

The clock's window and process are given; the caller starts them (see
input_storm.sh).
"""
import argparse
import json
import os
import random
import re
import subprocess
import sys
import time

FRAME_W, FRAME_H = 189, 163
VISIBLE_EDGE = 40
# Growth allowed over the warm-up's highest reading.
RSS_SLACK_KB = 1536
THREAD_SLACK = 1
FD_SLACK = 2
# The window's thread wakes every 80 ms; a second without a wake-up is a hang.
WAKE_WINDOW_S = 1.0
# The END zone of the panel (frame pixels, with a margin): never clicked, so
# the clock runs to the end of the storm.
END_ZONE = (100, 0, 131, 25)
KEYS = ["Return", "BackSpace", "space", "c", "F4", "F5", "plus", "minus", "KP_Add",
        "KP_Subtract", "equal", "a", "h", "Escape", "Tab"]
HELD_KEYS = ["Left", "Right", "Up", "Down", "Shift_L"]


# The window's shape, in frame pixels. Input on the corners outside it goes
# to the desktop beneath, where the window manager's own menus and desktop
# switching would take over.
HEXAGON = [(47, 0), (142, 0), (189, 81), (141, 163), (48, 163), (0, 81)]


def inside_hexagon(x, y, margin=3):
    """Whether a frame point lies inside the hexagon, `margin` pixels from its edges."""
    for (x1, y1), (x2, y2) in zip(HEXAGON, HEXAGON[1:] + HEXAGON[:1]):
        # Clockwise on screen: inside lies to the right of every edge.
        cross = (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1)
        if cross < margin * ((x2 - x1) ** 2 + (y2 - y1) ** 2) ** 0.5:
            return False
    return True


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, check=False).stdout


class Clock:
    def __init__(self, pid, wid, ini, screen):
        self.pid, self.wid, self.ini, self.screen = pid, wid, ini, screen
        self.wakes = []  # (time, voluntary switches of the window's thread)

    def geometry(self):
        out = run("xwininfo", "-id", self.wid)
        values = {}
        for key, name in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                          ("w", "Width"), ("h", "Height")):
            m = re.search(r"%s:\s+(-?\d+)" % name, out)
            if not m:
                return None
            values[key] = int(m.group(1))
        values["viewable"] = "IsViewable" in out
        return values

    def proc(self, name):
        with open("/proc/%d/%s" % (self.pid, name)) as f:
            return f.read()

    def usage(self):
        status = self.proc("status")
        field = lambda k: int(re.search(r"^%s:\s+(\d+)" % k, status, re.M).group(1))
        return {"rss_kb": field("VmRSS"), "threads": field("Threads"),
                "fds": len(os.listdir("/proc/%d/fd" % self.pid))}

    def main_thread_wakes(self):
        status = self.proc("task/%d/status" % self.pid)
        return int(re.search(r"^voluntary_ctxt_switches:\s+(\d+)", status, re.M).group(1))


def problems_with_settings(text, screen_w, screen_h):
    """What is wrong with a settings text the clock wrote, or []."""
    lines = text.replace("\r\n", "\n").split("\n")
    sections = [l.strip() for l in lines if l.strip().startswith("[")]
    if [s.lower() for s in sections].count("[tokivu]") != 1:
        return ["not one [Tokivu] section: %r" % sections]
    values, in_section, wrong = {}, False, []
    for line in lines:
        s = line.strip()
        if s.startswith("["):
            in_section = s.lower() == "[tokivu]"
        elif in_section and "=" in s:
            k, v = (p.strip() for p in s.split("=", 1))
            if k in values:
                wrong.append("key %s twice" % k)
            values[k] = v
    allowed = {"sound": {"0", "1"}, "anaMode": {"0", "1"}, "digMode": {"0", "1"},
               "color": {str(c) for c in range(-1, 10)}, "zoom": {"1", "2", "3", "4"}, "chime": {"1"}}
    for key in ("sound", "color", "anaMode", "digMode", "x_", "y_"):
        if key not in values:
            wrong.append("no %s" % key)
    for key, ok in allowed.items():
        if key in values and values[key] not in ok:
            wrong.append("%s=%s" % (key, values[key]))
    try:
        x, y = int(values.get("x_", "0")), int(values.get("y_", "0"))
        zoom = int(values.get("zoom", "1"))
        # Some of the window on the screen at that place.
        if not (-FRAME_W * zoom < x < screen_w and -FRAME_H * zoom < y < screen_h):
            wrong.append("place %d,%d off the screen" % (x, y))
    except ValueError:
        wrong.append("a place that is no number")
    return wrong


class Storm:
    def __init__(self, clock, log, rng):
        self.clock, self.log, self.rng = clock, log, rng
        self.baseline = None
        self.count = 0
        self.last_geometry = None

    # Events: each is a dict that perform() sends; positions are relative to
    # the window at the time, in frame pixels, so that a replay lands alike.
    def random_event(self):
        r = self.rng
        kind = r.choices(["click", "drag", "tap_left", "key", "hold_key", "wheel", "side", "pause"],
                         [30, 12, 4, 22, 8, 10, 4, 10])[0]
        if kind in ("click", "tap_left", "side", "wheel"):
            x, y = r.randrange(FRAME_W), r.randrange(FRAME_H)
            while not inside_hexagon(x, y) or (
                    kind == "click" and END_ZONE[0] <= x <= END_ZONE[2] and END_ZONE[1] <= y <= END_ZONE[3]):
                x, y = r.randrange(FRAME_W), r.randrange(FRAME_H)
            event = {"kind": kind, "x": x, "y": y}
            if kind == "click":
                event["button"] = r.choice([3, 3, 2])
                event["hold"] = r.choice([0, 0, 0.15, 0.6])
            if kind == "side":
                event["button"] = r.choice([8, 9])
            if kind == "wheel":
                event["button"] = r.choice([4, 5])
                event["ctrl"] = r.random() < 0.8
            return event
        if kind == "drag":
            # Grabbed near the middle, dropped anywhere on the screen.
            return {"kind": kind, "x": r.randrange(70, 120), "y": r.randrange(60, 100),
                    "to_x": r.randrange(self.clock.screen[0]), "to_y": r.randrange(self.clock.screen[1]),
                    "steps": r.randrange(1, 12)}
        if kind == "key":
            return {"kind": kind, "key": r.choice(KEYS)}
        if kind == "hold_key":
            return {"kind": kind, "key": r.choice(HELD_KEYS), "hold": round(r.uniform(0.1, 1.5), 2)}
        return {"kind": "pause", "seconds": round(r.uniform(0.1, 2.0), 2)}

    def warm_up_events(self):
        """Every zoom, the panel, sound both ways, the alarm dialog: the highs the run may reach."""
        events = []
        for key in ["plus", "a", "plus", "plus", "minus", "minus", "minus"]:
            events += [{"kind": "key", "key": key}, {"kind": "pause", "seconds": 0.5}]
        for x, y in [(10, 80), (110, 30), (10, 80), (110, 30), (10, 80), (115, 53), (10, 80), (60, 80)]:
            events += [{"kind": "click", "x": x, "y": y, "button": 3, "hold": 0}]
        events += [{"kind": "drag", "x": 94, "y": 81, "to_x": 300, "to_y": 300, "steps": 6},
                   {"kind": "pause", "seconds": 6}]
        return events

    def window_point(self, event):
        g = self.clock.geometry()
        if g is None:
            raise RuntimeError("the clock's window is gone")
        zoom = max(1, g["w"] // FRAME_W)
        return g["x"] + event["x"] * zoom + zoom // 2, g["y"] + event["y"] * zoom + zoom // 2

    def perform(self, e):
        kind = e["kind"]
        xdo = lambda *a: run("xdotool", *map(str, a))
        if kind == "pause":
            time.sleep(e["seconds"])
            return
        if kind in ("key", "hold_key"):
            xdo("windowfocus", self.clock.wid)
            if kind == "key":
                xdo("key", e["key"])
            else:
                xdo("keydown", e["key"])
                time.sleep(e["hold"])
                xdo("keyup", e["key"])
            time.sleep(0.1)
            return
        x, y = self.window_point(e)
        xdo("mousemove", x, y)
        time.sleep(0.05)
        if kind == "drag":
            xdo("mousedown", 1)
            for i in range(1, e["steps"] + 1):
                time.sleep(0.04)
                xdo("mousemove", x + (e["to_x"] - x) * i // e["steps"], y + (e["to_y"] - y) * i // e["steps"])
            time.sleep(0.05)
            xdo("mouseup", 1)
        elif kind == "wheel":
            xdo(*(["keydown", "ctrl"] if e["ctrl"] else []), "click", e["button"],
                *(["keyup", "ctrl"] if e["ctrl"] else []))
        elif kind == "tap_left":
            xdo("click", 1)
        else:
            hold = e.get("hold", 0)
            xdo("mousedown", e["button"])
            time.sleep(hold)
            xdo("mouseup", e["button"])
        time.sleep(0.15)

    def check(self, warming=False):
        """Problems seen now, and the readings."""
        c = self.clock
        wrong = []
        try:
            state = c.proc("stat").rsplit(")", 1)[1].split()[0]
        except OSError:
            return ["the clock's process is gone"], {}
        if state in ("Z", "X"):
            return ["the clock's process ended"], {}
        # The window's thread woke within the last second.
        now, wakes = time.monotonic(), c.main_thread_wakes()
        older = [w for w in c.wakes if now - w[0] >= WAKE_WINDOW_S]
        if older and older[-1][1] == wakes:
            wrong.append("the window's thread did not wake for %.1f s" % (now - older[-1][0]))
        c.wakes = older[-1:] + [w for w in c.wakes if now - w[0] < WAKE_WINDOW_S] + [(now, wakes)]
        g = c.geometry()
        self.last_geometry = g
        if g is None or not g["viewable"]:
            wrong.append("the window is not on screen: %r" % g)
        else:
            across = min(g["x"] + g["w"], c.screen[0]) - max(g["x"], 0)
            down = min(g["y"] + g["h"], c.screen[1]) - max(g["y"], 0)
            if across < VISIBLE_EDGE or down < VISIBLE_EDGE:
                wrong.append("only %d x %d pixels of the window on the screen at %d,%d" % (across, down, g["x"], g["y"]))
        try:
            with open(c.ini, "rb") as f:
                text = f.read().decode("latin-1")
            wrong += ["settings: " + p for p in problems_with_settings(text, *c.screen)]
        except FileNotFoundError:
            pass  # not saved yet
        usage = c.usage()
        # The warm-up sets the highs (the alarm's first ring, for one, opens
        # the desktop's bus): it is measured, not held to them.
        if self.baseline and not warming:
            b = self.baseline
            if usage["rss_kb"] > b["rss_kb"] + RSS_SLACK_KB:
                wrong.append("resident memory %d kB, over the warm-up's %d kB" % (usage["rss_kb"], b["rss_kb"]))
            if usage["threads"] > b["threads"] + THREAD_SLACK:
                wrong.append("%d threads, warm-up %d" % (usage["threads"], b["threads"]))
            if usage["fds"] > b["fds"] + FD_SLACK:
                wrong.append("%d open files, warm-up %d" % (usage["fds"], b["fds"]))
        return wrong, usage

    def step(self, event, warming):
        self.count += 1
        self.log.write(json.dumps({"n": self.count, "event": event}) + "\n")
        self.log.flush()
        self.perform(event)
        wrong, usage = self.check(warming)
        self.log.write(json.dumps({"n": self.count, "seen": usage, "window": self.last_geometry, "wrong": wrong})
                       + "\n")
        if warming and usage:
            self.baseline = {k: max(v, (self.baseline or {}).get(k, 0)) for k, v in usage.items()}
        if wrong:
            raise AssertionError("after event %d %s: %s" % (self.count, json.dumps(event), "; ".join(wrong)))
        return usage


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--pid", type=int, required=True)
    ap.add_argument("--window", required=True)
    ap.add_argument("--ini", required=True)
    ap.add_argument("--seconds", type=float, default=600)
    ap.add_argument("--seed", type=int, default=20)
    ap.add_argument("--log", required=True)
    ap.add_argument("--replay", help="a log of an earlier run: send its events again, in order")
    ap.add_argument("--screen", default="1024x768")
    a = ap.parse_args()
    screen = tuple(int(v) for v in a.screen.split("x"))
    clock = Clock(a.pid, a.window, a.ini, screen)
    with open(a.log, "w") as log:
        storm = Storm(clock, log, random.Random(a.seed))
        log.write(json.dumps({"seed": a.seed, "seconds": a.seconds, "replay": a.replay}) + "\n")
        if a.replay:
            with open(a.replay) as f:
                events = [json.loads(l) for l in f]
            sent = [e for e in events if "event" in e]
            warm = len(storm.warm_up_events())
            for i, e in enumerate(sent):
                storm.step(e["event"], i < warm)
        else:
            for e in storm.warm_up_events():
                storm.step(e, True)
            end = time.monotonic() + a.seconds
            while time.monotonic() < end:
                storm.step(storm.random_event(), False)
        usage = clock.usage()
        print("input storm: %d events, seed %d; warm-up high %s; at the end %s"
              % (storm.count, a.seed, storm.baseline, usage))


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        print("input storm FAILED " + str(failure), file=sys.stderr)
        sys.exit(1)
