#!/usr/bin/env python3
"""Kills sprite16 with SIGKILL at random moments while it saves a bank over
and over, and counts what the kills leave behind: temporary files beside the
bank, and banks that are not whole.

    bench/kills_during_saves.py BINARY [BINARY ...] [--kills N] [--seed S]

Each binary gets the same random moments, one after the other in turn, so
that the figures compare side by side.
"""
import argparse
import glob
import os
import random
import signal
import subprocess
import tempfile
import time

SAVES = 2000
SCRIPT = "key enter\nkey ins\n" + "key alt+s\ntype bank\nkey enter\nkey y\n" * SAVES


def one_kill(binary, directory, delay):
    process = subprocess.Popen([binary, "--headless", "--script", "script.txt"], cwd=directory,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(delay)
    process.send_signal(signal.SIGKILL)
    process.wait()
    left = glob.glob(os.path.join(directory, ".sprite16-*.tmp"))
    for name in left:
        os.unlink(name)
    bank = os.path.join(directory, "bank.dat")
    torn = os.path.exists(bank) and os.path.getsize(bank) != 256
    return len(left), torn


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binaries", nargs="+")
    parser.add_argument("--kills", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    delays = [rng.uniform(0.005, 0.4) for _ in range(args.kills)]
    results = {b: [0, 0, 0] for b in args.binaries}  # kills that left a file, files, torn banks
    directories = {b: tempfile.mkdtemp(prefix="sprite16-kills-") for b in args.binaries}
    for d in directories.values():
        with open(os.path.join(d, "script.txt"), "w") as f:
            f.write(SCRIPT)
    for delay in delays:
        for b in args.binaries:
            files, torn = one_kill(b, directories[b], delay)
            results[b][0] += files > 0
            results[b][1] += files
            results[b][2] += torn
    for b in args.binaries:
        kills_left, files, torn = results[b]
        print(f"{b}: {args.kills} kills, {kills_left} left a temporary file ({files} files), {torn} torn banks")


if __name__ == "__main__":
    main()
