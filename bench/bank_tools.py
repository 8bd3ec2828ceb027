#!/usr/bin/env python3
"""Whole-process figures of the bank tools against ImageMagick, side by side.

    bank_tools.py SPRITE16 [--runs N] [--convert PATH] [--no-window SPRITE16]
                           [--banks N] [--sprites K] [--bank-runs N] [--before SPRITE16]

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

Then many banks in one call: N banks (--banks, default 2,000) of K sprites
each (--sprites, default 16), all different, in one directory, --bank-runs
rounds (default 3), alternating:

  banks    sprite16 export b0000.dat ... -o out/ --force
           mogrify -path im-out -format png -size 16x(16K) -depth 8 gray:b*.dat

against the target of at most 0.05. Every sheet is flushed to the disk
(one fsync a file) and the output directory once, at the end of the run.

--before SPRITE16 runs an earlier build as a third program in the same
rounds, for every job, and prints the ratios to it as well.

With --no-window it also times `--version` of the given sprite16 and of
one built without the window front end (-DSPRITE16_WINDOW=OFF): the
window's SDL is bound only when the window opens, so the two should start
alike.
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile

from timing import run_rounds, run_time


def report(jobs, times, programs, target):
    head = f"{'job':8} {'sprite16':>10}" + (f" {'before':>10}" if len(programs) > 1 else "")
    print(head + f" {'ImageMagick':>12} {'ratio':>7}" + (f" {'before':>7} {'/before':>8}" if len(programs) > 1 else "")
          + f"  target <= {target}")
    for job, (ours, _) in jobs.items():
        medians = [statistics.median(times[(job, who)]) for who in range(len(ours) + 1)]
        theirs = medians[-1]
        line = f"{job:8} {medians[0]:8.2f}ms" + (f" {medians[1]:8.2f}ms" if len(ours) > 1 else "")
        line += f" {theirs:10.2f}ms {medians[0] / theirs:7.3f}"
        if len(ours) > 1:
            line += f" {medians[1] / theirs:7.3f} {medians[0] / medians[1]:8.3f}"
        print(line + f"  {'met' if medians[0] / theirs <= target else 'NOT MET'}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("sprite16")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--convert", default=shutil.which("convert") or "convert")
    parser.add_argument("--dir", help="where to make the scratch directory (default: the system's temporary directory)")
    parser.add_argument("--no-window", metavar="SPRITE16", help="a sprite16 built with -DSPRITE16_WINDOW=OFF")
    parser.add_argument("--mogrify", default=shutil.which("mogrify") or "mogrify")
    parser.add_argument("--banks", type=int, default=2000)
    parser.add_argument("--sprites", type=int, default=16)
    parser.add_argument("--bank-runs", type=int, default=3)
    parser.add_argument("--before", metavar="SPRITE16", help="an earlier build, run the same way in the same rounds")
    args = parser.parse_args()
    sprite16 = os.path.abspath(args.sprite16)
    before = os.path.abspath(args.before) if args.before else None

    work = tempfile.mkdtemp(prefix="sprite16-bank-tools-", dir=args.dir)
    try:
        bank = bytes((s * 37 + i) % 256 for s in range(254) for i in range(256))
        with open(os.path.join(work, "bank.dat"), "wb") as f:
            f.write(bank)
        programs = [sprite16] + ([before] if before else [])
        jobs = {
            "export": ([[p, "export", "bank.dat", "-o", f"sheet{i}.png", "--force"] for i, p in enumerate(programs)],
                       [args.convert, "-size", "16x4064", "-depth", "8", "gray:bank.dat", "im.png"]),
            "import": ([[p, "import", f"sheet{i}.png", "-o", f"back{i}.dat", "--force"] for i, p in enumerate(programs)],
                       [args.convert, "im.png", "-depth", "8", "gray:im-back.dat"]),
        }
        times = {}
        run_rounds(jobs, args.runs, work, times)
        for name in [f"back{i}.dat" for i in range(len(programs))] + ["im-back.dat"]:
            with open(os.path.join(work, name), "rb") as f:
                if f.read() != bank:
                    sys.exit(f"{name} is not the bank")
        print(f"{args.runs} rounds, a bank of 254 sprites, in {work}; median wall time of the whole process")
        report(jobs, times, programs, 0.1)

        banks_dir = os.path.join(work, "banks")
        os.mkdir(banks_dir)
        names = []
        for n in range(args.banks):
            name = f"b{n:04d}.dat"
            with open(os.path.join(banks_dir, name), "wb") as f:
                f.write(bytes((s * 37 + i + n) % 256 for s in range(args.sprites) for i in range(256)))
            names.append(name)
        for i in range(len(programs)):
            os.mkdir(os.path.join(banks_dir, f"out{i}"))
        os.mkdir(os.path.join(banks_dir, "im-out"))
        many = {"banks": ([[p] + ["export"] + names + ["-o", f"out{i}/", "--force"] for i, p in enumerate(programs)],
                          [args.mogrify, "-path", "im-out", "-format", "png", "-size", f"16x{16 * args.sprites}",
                           "-depth", "8", "gray:b*.dat"])}
        many_times = {}
        run_rounds(many, args.bank_runs, banks_dir, many_times)
        for i in range(len(programs)):
            if len(os.listdir(os.path.join(banks_dir, f"out{i}"))) != args.banks:
                sys.exit(f"out{i}/ does not hold a sheet for every bank")
        print(f"{args.bank_runs} rounds, {args.banks} banks of {args.sprites} sprites in one call")
        report(many, many_times, programs, 0.05)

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
