#!/usr/bin/env python3
"""Whole-process figures: sprite16's window against a bare SDL2 baseline.

    whole_process.py BASELINE SPRITE16 [options]

Starts its own Xvfb (a free display, 1280x1024x24), then runs the two
programs (and with --before an earlier build of sprite16 as a third) one
after the other, several rounds, alternating the order, and prints for each
the median (and range) of:

  time to window   process start (just before the fork) to the X server's
                   MapNotify for the program's top-level window, seen by an X
                   client of our own that selects SubstructureNotify on the
                   root window: event-driven, so the resolution is the
                   scheduling delay of one thread wake-up (well under 1 ms)
  first present    process start to the first "present" line of the trace
  peak memory      VmHWM from /proc/PID/status, read after the idle period
  idle CPU         utime+stime from /proc/PID/stat over the idle period, as %
                   of one core (10 ms ticks: 0.1 % steps over 10 s), and the
                   same from the threads' schedstat run times (ns)
  X server CPU     Xvfb's own utime+stime over the same period
  presents/s       trace "present" lines per second over the idle period

then sprite16 / baseline with the targets, and key-to-picture latency: keys
sent through XTEST (as xdotool sends them, but from this script, so that
the moment of sending is known), each matched with the first present the
program traced after taking it.

The trace: each program is run with SPRITE16_TRACE_PRESENT=FILE and appends
one line to FILE for every key press it takes from SDL and after every
present, flushed at once:

    key NANOSECONDS SCANCODE-NAME
    present NANOSECONDS [anything]

NANOSECONDS is CLOCK_MONOTONIC, the clock this script's time.monotonic_ns()
reads. Lines of another kind are ignored. A program without the trace still
gets its time to window, memory and CPU figures.

Only the Python standard library and Xvfb are needed (xdotool, if there,
checks that the window timed is the program's own). Nothing here
is a test: the figures depend on the machine and on what else it is doing.
"""

import argparse
import json
import os
import queue
import random
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


# --- The X server -----------------------------------------------------------

def start_xvfb():
    """Starts Xvfb on a display it chooses itself; gives (process, number)."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        xvfb.kill()
        sys.exit("whole_process: Xvfb did not start")
    return xvfb, int(number)


class XConnection:
    """Just enough of the X11 protocol, over the display's Unix socket."""

    def __init__(self, display):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(f"/tmp/.X11-unix/X{display}")
        self.sock.settimeout(10)  # a server that stops answering ends the run
        # Connection set-up: little-endian, protocol 11.0, no authorisation.
        self.sock.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
        status, _, _, _, extra = struct.unpack("<BBHHH", self.read(8))
        data = self.read(4 * extra)
        if status != 1:
            raise RuntimeError("the X server refused the connection: " + data.decode(errors="replace"))
        vendor_length = struct.unpack_from("<H", data, 16)[0]
        format_count = data[21]
        self.min_keycode, self.max_keycode = data[26], data[27]
        root_at = 32 + (vendor_length + 3) // 4 * 4 + 8 * format_count
        self.root = struct.unpack_from("<I", data, root_at)[0]

    def read(self, count):
        data = b""
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                raise RuntimeError("the X server closed the connection")
            data += chunk
        return data

    def reply(self):
        """The next reply (with its extra data), passing over events: some,
        such as MappingNotify, come to every client whether asked for or not."""
        while True:
            head = self.read(32)
            if head[0] == 0:
                raise RuntimeError(f"X error {head[1]} (request {head[10]})")
            if head[0] == 1:
                return head + self.read(4 * struct.unpack_from("<I", head, 4)[0])


class MapWatcher:
    """Hears of every window mapped on the root window: selects
    SubstructureNotify there, and a thread stamps each MapNotify with
    time.monotonic_ns() as it arrives."""

    MAP_NOTIFY = 19
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
    CW_EVENT_MASK = 1 << 11

    def __init__(self, display):
        self.maps = queue.Queue()
        self.x = XConnection(display)
        self.x.sock.settimeout(None)  # it waits for events as long as the run lasts
        # ChangeWindowAttributes(root, event-mask = SubstructureNotify).
        self.x.sock.sendall(struct.pack("<BxHIII", 2, 4, self.x.root, self.CW_EVENT_MASK,
                                        self.SUBSTRUCTURE_NOTIFY_MASK))
        threading.Thread(target=self._listen, daemon=True).start()

    def _listen(self):
        try:
            while True:
                event = self.x.read(32)
                stamp = time.monotonic_ns()
                if event[0] & 0x7F == self.MAP_NOTIFY:
                    window, override_redirect = struct.unpack_from("<IB", event, 8)
                    if not override_redirect:
                        self.maps.put((stamp, window))
                elif event[0] == 0:
                    print(f"whole_process: X error {event[1]} from the map watcher", file=sys.stderr)
        except (OSError, RuntimeError):
            pass

    def forget(self):
        while not self.maps.empty():
            self.maps.get_nowait()

    def next_map(self, process, timeout):
        """The (time, window) of the next map, or None if the process ends first."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                return self.maps.get(timeout=0.05)
            except queue.Empty:
                if process.poll() is not None:
                    return None
        return None


class Keyer:
    """Presses keys through the XTEST extension, as xdotool does, but from
    this process: the moment a key is sent and the moment the server has
    taken it are both known to within a round trip."""

    KEY_PRESS, KEY_RELEASE = 2, 3
    KEYSYMS = {"Return": 0xFF0D, "Left": 0xFF51, "Right": 0xFF53, "Up": 0xFF52, "Down": 0xFF54,
               "Escape": 0xFF1B, "space": 0x20}

    def __init__(self, display):
        self.x = XConnection(display)
        name = b"XTEST"
        # QueryExtension.
        self.x.sock.sendall(struct.pack("<BxHHxx", 98, 2 + (len(name) + 3) // 4, len(name))
                            + name.ljust((len(name) + 3) // 4 * 4, b"\0"))
        answer = self.x.reply()
        if not answer[8]:
            raise RuntimeError("the X server has no XTEST extension")
        self.xtest = answer[9]
        # GetKeyboardMapping of every keycode.
        count = self.x.max_keycode - self.x.min_keycode + 1
        self.x.sock.sendall(struct.pack("<BxHBBxx", 101, 2, self.x.min_keycode, count))
        answer = self.x.reply()
        per_code = answer[1]
        keysyms = struct.unpack_from(f"<{count * per_code}I", answer, 32)
        self.keycodes = {}
        for i, keysym in enumerate(keysyms):
            self.keycodes.setdefault(keysym, self.x.min_keycode + i // per_code)

    def _sync(self):
        # GetInputFocus: its reply means every request before it was done.
        self.x.sock.sendall(struct.pack("<BxH", 43, 1))
        self.x.reply()

    def focus(self, window):
        # SetInputFocus(window, revert to parent, CurrentTime).
        self.x.sock.sendall(struct.pack("<BBHII", 42, 2, 3, window, 0))
        self._sync()

    def _fake(self, kind, keycode):
        self.x.sock.sendall(struct.pack("<BBHBBxxII8xhh7xB", self.xtest, 2, 9, kind, keycode, 0, 0, 0, 0, 0))

    def press(self, name):
        """Presses and releases the key; gives the times (ns) just before the
        press was sent and once the server had taken it."""
        keycode = self.keycodes[self.KEYSYMS[name]]
        sent = time.monotonic_ns()
        self._fake(self.KEY_PRESS, keycode)
        self._sync()
        taken = time.monotonic_ns()
        self._fake(self.KEY_RELEASE, keycode)
        self._sync()
        return sent, taken


# --- /proc ------------------------------------------------------------------

def cpu_ticks(pid):
    """utime + stime of the process, every thread, in clock ticks."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def run_nanoseconds(pid):
    """The run time of the process's live threads from schedstat, in ns."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (OSError, IndexError, ValueError):
            pass
    return total


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


# --- The trace ----------------------------------------------------------------

def read_trace(path):
    keys, presents = [], []
    try:
        with open(path) as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 2 and parts[1].isdigit():
                    if parts[0] == "key":
                        keys.append(int(parts[1]))
                    elif parts[0] == "present":
                        presents.append(int(parts[1]))
    except OSError:
        pass
    return keys, presents


def first_after(times, moment):
    for t in times:
        if t > moment:
            return t
    return None


# --- One run ----------------------------------------------------------------

def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def measure(program, options, env, watcher, keyer, xvfb):
    """Runs the program once; gives its figures, or {"error": ...}."""
    scratch = tempfile.mkdtemp(prefix=f"{program['name']}-run-")
    trace_dir = tempfile.mkdtemp(prefix=f"{program['name']}-trace-")
    trace = os.path.join(trace_dir, "trace")
    for name in program["copy"]:
        shutil.copy(name, scratch)
    run_env = dict(env, SPRITE16_TRACE_PRESENT=trace)
    errors = open(os.path.join(trace_dir, "stderr"), "w+")
    result = {}
    process = None
    try:
        watcher.forget()
        started = time.monotonic_ns()
        process = subprocess.Popen(program["argv"], cwd=scratch, env=run_env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=errors)
        mapped = watcher.next_map(process, options.window_timeout)
        if mapped is None:
            stop(process)
            errors.seek(0)
            said = errors.read().strip().splitlines()
            return {"error": "no window" + (": " + said[-1] if said else f" (exit code {process.returncode})")}
        map_time, window = mapped
        result["time_to_window_ms"] = (map_time - started) / 1e6
        if shutil.which("xdotool"):
            owned = subprocess.run(["xdotool", "search", "--pid", str(process.pid)], env=env,
                                   capture_output=True, text=True, timeout=10).stdout.split()
            if str(window) not in owned:
                result["warning"] = (f"the first window mapped ({window}) is not among the program's"
                                     f" ({' '.join(owned) or 'none found'})")

        # Focus the window and send the start key (it closes sprite16's about
        # box), so that the idle period is the editor's own idling.
        keyer.focus(window)
        if options.start_key:
            keyer.press(options.start_key)
        time.sleep(options.settle)

        ticks0, ns0 = cpu_ticks(process.pid), run_nanoseconds(process.pid)
        server0, wall0 = cpu_ticks(xvfb.pid), time.monotonic_ns()
        time.sleep(options.idle)
        ticks1, ns1 = cpu_ticks(process.pid), run_nanoseconds(process.pid)
        server1, wall1 = cpu_ticks(xvfb.pid), time.monotonic_ns()
        wall = (wall1 - wall0) / 1e9
        result["idle_cpu_percent"] = 100 * (ticks1 - ticks0) / CLOCK_TICKS / wall
        result["idle_cpu_schedstat_percent"] = 100 * (ns1 - ns0) / 1e9 / wall
        result["server_cpu_percent"] = 100 * (server1 - server0) / CLOCK_TICKS / wall
        result["peak_memory_kib"] = peak_memory_kib(process.pid)

        sent = []
        for i in range(options.keys):
            # Random gaps, so that keys land at every phase of the program's pace.
            time.sleep(random.uniform(0.1, 0.2))
            sent.append(keyer.press("Right" if i % 2 == 0 else "Left"))
        time.sleep(0.2)
        stop(process)

        keys, presents = read_trace(trace)
        if presents:
            result["first_present_ms"] = (presents[0] - started) / 1e6
            result["idle_presents_per_s"] = sum(wall0 <= t < wall1 for t in presents) / wall
        result["key_to_picture_ms"] = key_latencies(sent, keys, presents)
    except (OSError, RuntimeError) as e:
        # Most often the program ended in the middle of the run.
        code = process.poll() if process is not None else None
        return {"error": f"{e}" + (f" (exit code {code})" if code is not None else "")}
    finally:
        if process is not None:
            stop(process)
        errors.close()
        shutil.rmtree(scratch, ignore_errors=True)
        shutil.rmtree(trace_dir, ignore_errors=True)
    return result


def key_latencies(sent, keys, presents):
    """Per key sent, matched with the first key line traced after it and the
    first present after that: the present's time after the key was sent and
    after the X server had taken it (the key event happened between the
    two), and the trace's own key-to-present time."""
    latencies = []
    for sent_at, taken_at in sent:
        key = first_after(keys, sent_at)
        if key is None or key > taken_at + 1_000_000_000:
            continue
        present = first_after(presents, key)
        if present is None:
            continue
        latencies.append({"after_sent": (present - sent_at) / 1e6, "after_taken": (present - taken_at) / 1e6,
                          "trace": (present - key) / 1e6})
    return latencies


# --- Report -----------------------------------------------------------------

def median_range(values, digits=1):
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    m = statistics.median(values)
    if len(values) == 1:
        return f"{m:.{digits}f}"
    return f"{m:.{digits}f} ({min(values):.{digits}f}-{max(values):.{digits}f})"


def median_of(runs, key):
    values = [r[key] for r in runs if r.get(key) is not None]
    return statistics.median(values) if values else None


ROWS = [
    ("time to window, ms", "time_to_window_ms", 1),
    ("time to first present, ms", "first_present_ms", 1),
    ("peak memory (VmHWM), MiB", "peak_memory_mib", 1),
    ("idle CPU, % of a core (stat)", "idle_cpu_percent", 2),
    ("idle CPU, % of a core (schedstat)", "idle_cpu_schedstat_percent", 2),
    ("X server CPU while idle, %", "server_cpu_percent", 2),
    ("presents a second while idle", "idle_presents_per_s", 1),
]


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def report(programs, results, options):
    good = {}
    for p in programs:
        runs = [r for r in results[p["name"]] if "error" not in r]
        for r in runs:
            if r.get("peak_memory_kib") is not None:
                r["peak_memory_mib"] = r["peak_memory_kib"] / 1024
        good[p["name"]] = runs
        failed = [r["error"] for r in results[p["name"]] if "error" in r]
        if failed:
            print(f"{p['name']}: {len(failed)} of {len(results[p['name']])} runs failed: {failed[0]}")
        for r in runs:
            if "warning" in r:
                print(f"{p['name']}: warning: {r['warning']}")

    names = [p["name"] for p in programs]
    print(f"\nMedians (and ranges) over {options.runs} runs, {options.idle:g} s idle each:\n")
    width = max(len(label) for label, _, _ in ROWS)
    print(f"{'':{width}}  " + "  ".join(f"{n:>24}" for n in names))
    for label, key, digits in ROWS:
        cells = [median_range([r.get(key) for r in good[n]], digits) for n in names]
        print(f"{label:{width}}  " + "  ".join(f"{c:>24}" for c in cells))

    base, ours = good.get("baseline"), good.get("sprite16")
    if base and ours:
        print("\nsprite16 / baseline, against the targets:\n")

        def ratio_line(label, key, limit):
            b, s = median_of(base, key), median_of(ours, key)
            if b is None or s is None or b == 0:
                print(f"  {label:28} -")
                return
            verdict = "met" if s / b <= limit else "MISSED"
            print(f"  {label:28} {s / b:6.2f}x   target <= {limit}x   {verdict}")

        ratio_line("time to window", "time_to_window_ms", 1.2)
        ratio_line("peak memory", "peak_memory_mib", 1.2)
        ratio_line("idle CPU", "idle_cpu_percent", 0.2)
        cpu = median_of(ours, "idle_cpu_percent")
        if cpu is not None:
            print(f"  {'idle CPU, absolute':28} {cpu:6.2f}%   target <= 1% of a core   {'met' if cpu <= 1 else 'MISSED'}")

    earlier = good.get("before")
    if earlier and ours:
        print("\nsprite16 / before (the same rounds):\n")
        for label, key, _ in ROWS:
            b, s = median_of(earlier, key), median_of(ours, key)
            shown = f"{s / b:6.2f}x" if b and s is not None else "     -"
            print(f"  {label:36} {shown}")

    budget = 1000 / options.refresh + 1
    print(f"\nKey-to-picture, ms (target for sprite16: <= {budget:.1f}, one refresh at {options.refresh:g} Hz + 1 ms):")
    print("  from the key's sending to the first present after the program traced the key; the X server")
    print("  took the key within 'bracket' of the sending; 'in the program' is the trace's key-to-present.")
    for n in names:
        samples = [k for r in good[n] for k in r.get("key_to_picture_ms", [])]
        if not samples:
            print(f"  {n}: no key/present lines in its trace")
            continue
        latency = [k["after_sent"] for k in samples]
        bracket = [k["after_sent"] - k["after_taken"] for k in samples]
        line = (f"  {n}: {len(samples)} keys: median {statistics.median(latency):.2f}, "
                f"p90 {percentile(latency, 0.9):.2f}, max {max(latency):.2f}; "
                f"bracket median {statistics.median(bracket):.2f}; "
                f"in the program median {statistics.median(k['trace'] for k in samples):.2f}")
        if n in ("sprite16", "before"):
            line += f"   {'met' if max(latency) <= budget else 'MISSED'} (by the max)"
        print(line)


# --- Main ---------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("baseline", help="path of sprite16_baseline")
    parser.add_argument("sprite16", help="path of sprite16")
    parser.add_argument("--runs", type=int, default=5, help="runs of each program (default 5)")
    parser.add_argument("--idle", type=float, default=10, help="seconds of idle measured (default 10)")
    parser.add_argument("--settle", type=float, default=1, help="seconds between the start key and the idle period")
    parser.add_argument("--keys", type=int, default=20, help="keys sent for the latency, each run (default 20)")
    parser.add_argument("--start-key", default="Return", help="key sent once the window is up (default Return; '' for none)")
    parser.add_argument("--refresh", type=float, default=60, help="display refresh rate for the latency target, Hz")
    parser.add_argument("--window-timeout", type=float, default=20, help="seconds to wait for a window")
    parser.add_argument("--sprite16-arg", action="append", default=[], help="another argument for sprite16")
    parser.add_argument("--json", help="also write every run's figures to this file")
    parser.add_argument("--before", metavar="SPRITE16",
                        help="an earlier build of sprite16, run the same way in the same rounds, for figures"
                             " before and after a change")
    options = parser.parse_args()

    if shutil.which("Xvfb") is None:
        sys.exit("whole_process: Xvfb is missing (scripts/install-deps.sh installs it)")
    baseline, sprite16 = os.path.abspath(options.baseline), os.path.abspath(options.sprite16)
    # sprite16 reads its font file from the current directory, as a user's copy would.
    font = os.path.join(os.path.dirname(sprite16), "FONTDAT5.DAT")
    programs = [
        {"name": "baseline", "argv": [baseline], "copy": []},
        {"name": "sprite16", "argv": [sprite16, "--scale", "3", *options.sprite16_arg],
         "copy": [font] if os.path.exists(font) else []},
    ]
    if options.before:
        before = os.path.abspath(options.before)
        before_font = os.path.join(os.path.dirname(before), "FONTDAT5.DAT")
        programs.append({"name": "before", "argv": [before, "--scale", "3", *options.sprite16_arg],
                         "copy": [before_font] if os.path.exists(before_font) else []})

    # A SIGTERM too goes through the clean-up below, which ends the Xvfb.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("whole_process: terminated"))
    xvfb, display = start_xvfb()
    try:
        watcher, keyer = MapWatcher(display), Keyer(display)
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "XAUTHORITY")}
        env.update(DISPLAY=f":{display}", SDL_VIDEODRIVER="x11")
        print(f"Xvfb on :{display}; {options.runs} runs each of {baseline} and {sprite16} --scale 3"
              + (f" and {os.path.abspath(options.before)} --scale 3 (before)" if options.before else ""))
        results = {p["name"]: [] for p in programs}
        for round_number in range(options.runs):
            order = programs if round_number % 2 == 0 else programs[::-1]
            for p in order:
                r = measure(p, options, env, watcher, keyer, xvfb)
                results[p["name"]].append(r)
                shown = "error: " + r["error"] if "error" in r else f"{r['time_to_window_ms']:.1f} ms to window"
                print(f"  round {round_number + 1}: {p['name']}: {shown}", flush=True)
        report(programs, results, options)
        if options.json:
            with open(options.json, "w") as f:
                json.dump(results, f, indent=1)
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
