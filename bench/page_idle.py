#!/usr/bin/env python3
"""The page's idle cost beside the window's, measured in one run.

    page_idle.py SPRITE16 PAGE_DIR [--before PAGE_DIR] [--runs N] [--idle SECONDS] [--modules DIR]

SPRITE16 is the native program (its window, on an Xvfb of this script's
own); PAGE_DIR the page that scripts/web.sh builds (build-web/page). The
page is served from 127.0.0.1 by this script and opened in headless
Chromium (`chromium` on PATH, or CHROMIUM) by page_idle_driver.mjs, which
needs puppeteer-core: DIR is a node_modules that holds it (default: the
page tests' own, tests/web/node_modules, from `npm ci` there).

Each round runs the window and the page one after the other, alternating
which goes first. Both get Return (which closes the about box) and a second
to settle; then, over the idle period (10 s), the figures are:

  window        utime+stime of sprite16, as % of one core
  window + X    the same plus Xvfb's own, the work the window hands it
  page          utime+stime of every process of the browser (browser,
                renderer, GPU and utility processes), as % of one core
  renderer      the renderer alone, which runs the program
  floor         every process of the browser for a page of a few lines
                of JavaScript that changes a 9x9 rectangle of the same
                canvas (desynchronized, 320x200 shown at 3x) 20 times a
                second, as the blink changes the editor's picture: what
                the browser itself costs for that, with no program

and the median of each over the rounds, with page / (window + X) and
page / floor. With --before, the page of another build (another commit's
build-web/page) is measured in each round too, as "before", with
page / before.
"""

import argparse
import functools
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from whole_process import CLOCK_TICKS, Keyer, MapWatcher, cpu_ticks, start_xvfb, stop  # noqa: E402


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    found, todo = [pid], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def tree_ticks(pid):
    """Clock ticks of every process under pid, and of its renderers."""
    total, renderer = {}, {}
    for p in descendants(pid):
        try:
            ticks = cpu_ticks(p)
            with open(f"/proc/{p}/cmdline", "rb") as f:
                is_renderer = b"--type=renderer" in f.read()
        except OSError:
            continue
        total[p] = ticks
        if is_renderer:
            renderer[p] = ticks
    return total, renderer


def spent(before, after):
    return sum(ticks - before.get(p, 0) for p, ticks in after.items())


def measure_window(sprite16, display, watcher, keyer, xvfb, options):
    scratch = tempfile.mkdtemp(prefix="sprite16-idle-")
    env = dict(os.environ, DISPLAY=f":{display}")
    process = subprocess.Popen([sprite16, "--scale", "3"], cwd=scratch, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        watcher.forget()
        mapped = watcher.next_map(process, 20)
        if mapped is None:
            raise RuntimeError("the window did not open")
        keyer.focus(mapped[1])
        keyer.press("Return")
        time.sleep(options.settle)
        own0, server0, wall0 = cpu_ticks(process.pid), cpu_ticks(xvfb.pid), time.monotonic()
        time.sleep(options.idle)
        own1, server1, wall1 = cpu_ticks(process.pid), cpu_ticks(xvfb.pid), time.monotonic()
    finally:
        stop(process)
        shutil.rmtree(scratch, ignore_errors=True)
    wall = wall1 - wall0
    return {"window": 100 * (own1 - own0) / CLOCK_TICKS / wall,
            "window + X": 100 * (own1 - own0 + server1 - server0) / CLOCK_TICKS / wall}


def measure_page(url, chromium, modules, options):
    driver = subprocess.Popen(["node", os.path.join(os.path.dirname(os.path.abspath(__file__)), "page_idle_driver.mjs"),
                               chromium, url, modules], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        line = driver.stdout.readline().split()
        if len(line) != 2 or line[0] != "ready":
            raise RuntimeError("the page did not start")
        browser = int(line[1])
        time.sleep(options.settle)
        (total0, renderer0), wall0 = tree_ticks(browser), time.monotonic()
        time.sleep(options.idle)
        (total1, renderer1), wall1 = tree_ticks(browser), time.monotonic()
    finally:
        driver.stdin.close()
        try:
            driver.wait(timeout=20)
        except subprocess.TimeoutExpired:
            driver.kill()
    wall = wall1 - wall0
    return {"page": 100 * spent(total0, total1) / CLOCK_TICKS / wall,
            "renderer": 100 * spent(renderer0, renderer1) / CLOCK_TICKS / wall}


FLOOR_PAGE = """<!doctype html>
<html><body style="margin:0;background:#000">
<canvas id="c" width="320" height="200" style="width:960px;height:600px;image-rendering:pixelated"></canvas>
<script>
const context = document.getElementById('c').getContext('2d', { alpha: false, desynchronized: true });
const image = context.createImageData(320, 200);
let on = false;
window.sprite16 = { started: true };
setInterval(() => {
  on = !on;
  for (let y = 2; y < 11; y++)
    for (let x = 2; x < 11; x++) {
      const i = 4 * (y * 320 + x);
      image.data[i] = on ? 255 : 0;
      image.data[i + 3] = 255;
    }
  context.putImageData(image, 0, 0, 2, 2, 9, 9);
}, 50);
</script></body></html>
"""


def serve(directory):
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=directory)
    handler.log_message = lambda *args: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("sprite16")
    parser.add_argument("page_dir")
    parser.add_argument("--before", help="the page of another build, measured beside it")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--idle", type=float, default=10)
    parser.add_argument("--settle", type=float, default=1)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--modules", default=os.path.join(root, "tests", "web", "node_modules"))
    options = parser.parse_args()
    chromium = os.environ.get("CHROMIUM") or shutil.which("chromium")
    if not chromium:
        sys.exit("page_idle: no chromium (install it, or name one in CHROMIUM)")
    if not os.path.isdir(os.path.join(options.modules, "puppeteer-core")):
        sys.exit(f"page_idle: no puppeteer-core in {options.modules} (run npm ci in tests/web)")

    server = serve(os.path.abspath(options.page_dir))
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    floor_dir = tempfile.mkdtemp(prefix="sprite16-floor-")
    with open(os.path.join(floor_dir, "index.html"), "w") as f:
        f.write(FLOOR_PAGE)
    floor_server = serve(floor_dir)
    floor_url = f"http://127.0.0.1:{floor_server.server_address[1]}/index.html"
    before_server = serve(os.path.abspath(options.before)) if options.before else None
    xvfb, display = start_xvfb()
    try:
        watcher, keyer = MapWatcher(display), Keyer(display)
        rounds = []
        for i in range(options.runs):
            figures = {}
            sides = [lambda: measure_window(os.path.abspath(options.sprite16), display, watcher, keyer, xvfb, options),
                     lambda: measure_page(url, chromium, options.modules, options),
                     lambda: {"floor": measure_page(floor_url, chromium, options.modules, options)["page"]}]
            if before_server:
                before_url = f"http://127.0.0.1:{before_server.server_address[1]}/index.html"
                sides.append(lambda: {"before": measure_page(before_url, chromium, options.modules, options)["page"]})
            for side in (sides if i % 2 == 0 else sides[::-1]):
                figures.update(side())
            rounds.append(figures)
            print(f"round {i + 1}: " + ", ".join(f"{k} {v:.2f} %" for k, v in figures.items()), flush=True)
    finally:
        stop(xvfb)
        server.shutdown()
        floor_server.shutdown()
        if before_server:
            before_server.shutdown()
        shutil.rmtree(floor_dir, ignore_errors=True)
    medians = {k: statistics.median(r[k] for r in rounds) for k in rounds[0]}
    print(f"\nidle CPU over {options.idle:g} s, % of one core, median of {options.runs} rounds:")
    for k, v in medians.items():
        print(f"  {k:<12} {v:6.2f}")
    if medians["window + X"] > 0:
        print(f"page / (window + X): {medians['page'] / medians['window + X']:.2f}  (goal: at most 1)")
    if medians["window"] > 0:
        print(f"renderer / window:   {medians['renderer'] / medians['window']:.2f}")
    if medians["floor"] > 0:
        print(f"page / floor:        {medians['page'] / medians['floor']:.2f}")
    if medians.get("before", 0) > 0:
        print(f"page / before:       {medians['page'] / medians['before']:.2f}")


if __name__ == "__main__":
    main()
