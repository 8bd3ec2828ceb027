#!/usr/bin/env python3
"""Whole-process figures of the bank tools against ImageMagick, side by side.

    bank_tools.py SPRITE16 [--runs N] [--convert PATH] [--no-window SPRITE16]

In a scratch directory, with a full bank of 254 sprites (65,024 bytes of
every colour index), it runs in turn, N rounds (default 30), the order of
the programs alternating each round:

  export   sprite16 export bank.dat -o sheet.png --force
           convert -size 16x4064 -depth 8 gray:bank.dat im.png
  import   sprite16 import sheet.png -o back.dat --force
           convert im.png -depth 8 gray:im-back.dat

and prints the median wall time of each (process start to exit, measured
around fork and wait) and sprite16 / ImageMagick, against the target of at
most 0.1. ImageMagick's pair is the nearest equivalent job: the same bytes
as a greyscale picture and back, with no palette, text chunk or checks.
Both round trips are checked to give back the bank.

sprite16 writes every file as the editor saves a bank: a new file beside
it, flushed to the disk (fsync) and renamed into place; ImageMagick writes
in place and does not flush. On a disk that flush is most of sprite16's
time; --dir /dev/shm (a RAM file system, where it costs nothing) shows the
rest.

With --no-window it also times `--version` of the given sprite16 and of
one built without the window front end (-DSPRITE16_WINDOW=OFF): the
window's SDL is bound only when the window opens, so the two should start
alike.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run_time(argv, cwd):
    start = time.perf_counter_ns()
    done = subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter_ns() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
    return elapsed / 1e6


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("sprite16")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--convert", default=shutil.which("convert") or "convert")
    parser.add_argument("--dir", help="where to make the scratch directory (default: the system's temporary directory)")
    parser.add_argument("--no-window", metavar="SPRITE16", help="a sprite16 built with -DSPRITE16_WINDOW=OFF")
    args = parser.parse_args()
    sprite16 = os.path.abspath(args.sprite16)

    work = tempfile.mkdtemp(prefix="sprite16-bank-tools-", dir=args.dir)
    try:
        bank = bytes((s * 37 + i) % 256 for s in range(254) for i in range(256))
        with open(os.path.join(work, "bank.dat"), "wb") as f:
            f.write(bank)
        jobs = {
            "export": ([sprite16, "export", "bank.dat", "-o", "sheet.png", "--force"],
                       [args.convert, "-size", "16x4064", "-depth", "8", "gray:bank.dat", "im.png"]),
            "import": ([sprite16, "import", "sheet.png", "-o", "back.dat", "--force"],
                       [args.convert, "im.png", "-depth", "8", "gray:im-back.dat"]),
        }
        times = {(job, who): [] for job in jobs for who in (0, 1)}
        for r in range(args.runs):
            for job, pair in jobs.items():
                order = (0, 1) if r % 2 == 0 else (1, 0)
                for who in order:
                    times[(job, who)].append(run_time(pair[who], work))
        for name in ("back.dat", "im-back.dat"):
            with open(os.path.join(work, name), "rb") as f:
                if f.read() != bank:
                    sys.exit(f"{name} is not the bank")

        print(f"{args.runs} rounds, a bank of 254 sprites, in {work}; median wall time of the whole process")
        print(f"{'job':8} {'sprite16':>10} {'ImageMagick':>12} {'ratio':>7}  target <= 0.1")
        for job in jobs:
            ours = statistics.median(times[(job, 0)])
            theirs = statistics.median(times[(job, 1)])
            ratio = ours / theirs
            print(f"{job:8} {ours:8.2f}ms {theirs:10.2f}ms {ratio:7.3f}  {'met' if ratio <= 0.1 else 'NOT MET'}")

        if args.no_window:
            bare = os.path.abspath(args.no_window)
            version = {0: [], 1: []}
            for r in range(args.runs):
                for who in ((0, 1) if r % 2 == 0 else (1, 0)):
                    version[who].append(run_time([(sprite16, bare)[who], "--version"], work))
            with_sdl = statistics.median(version[0])
            without = statistics.median(version[1])
            print(f"--version: {with_sdl:.2f} ms with the window front end, {without:.2f} ms without "
                  f"(ratio {with_sdl / without:.2f})")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
