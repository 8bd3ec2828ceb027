#!/usr/bin/env python3
"""The animated GIF of a full bank against ImageMagick's, whole process, side by side.

    gif_export.py SPRITE16 [--runs N] [--convert PATH] [--python PATH]

In a scratch directory, with a full bank of 254 sprites (every colour
index, so every cycling range), it times in turn, N rounds (default 10),
the order alternating each round:

  sprite16     sprite16 export bank.dat -o b.gif --force
               (the sheet of 256x256 pixels, 56 frames, its colours cycling)
  ImageMagick  convert -delay 13 -loop 0 f00.png ... f55.png im.gif
               (the same 56 frames, as PNG pictures made beforehand from
               sprite16's GIF with Pillow, put together as one GIF)

and prints the median wall time of each and sprite16 / ImageMagick.
ImageMagick is given the frames ready-made, so it does less than sprite16,
which makes them from the bank; both write 56 frames of 256x256.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile

from timing import run_rounds, run_time


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("sprite16")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--convert", default=shutil.which("convert") or "convert")
    parser.add_argument("--python", default="/usr/bin/python3", help="a Python with Pillow, to make the frames")
    args = parser.parse_args()
    sprite16 = os.path.abspath(args.sprite16)

    work = tempfile.mkdtemp(prefix="sprite16-gif-export-")
    try:
        bank = bytes((s * 37 + i) % 256 for s in range(254) for i in range(256))
        with open(os.path.join(work, "bank.dat"), "wb") as f:
            f.write(bank)
        ours = [sprite16, "export", "bank.dat", "-o", "b.gif", "--force"]
        run_time(ours, work)
        subprocess.run([args.python, "-c",
                        "from PIL import Image\n"
                        "im = Image.open('b.gif')\n"
                        "for k in range(im.n_frames):\n"
                        "    im.seek(k)\n"
                        "    im.convert('RGB').save('f%02d.png' % k)\n"], cwd=work, check=True)
        frames = sorted(n for n in os.listdir(work) if n.startswith("f") and n.endswith(".png"))
        theirs = [args.convert, "-delay", "13", "-loop", "0"] + frames + ["im.gif"]
        times = {}
        run_rounds({"gif": ([ours], theirs)}, args.runs, work, times)
        sizes = [os.path.getsize(os.path.join(work, n)) for n in ("b.gif", "im.gif")]
        a, b = statistics.median(times[("gif", 0)]), statistics.median(times[("gif", 1)])
        print(f"{args.runs} rounds, a bank of 254 sprites, {len(frames)} frames of 256x256, in {work}")
        print(f"sprite16 {a:.2f} ms ({sizes[0]} bytes), ImageMagick {b:.2f} ms ({sizes[1]} bytes), ratio {a / b:.3f}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
