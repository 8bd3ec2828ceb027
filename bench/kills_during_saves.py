#!/usr/bin/env python3
"""Kills sprite16 with SIGKILL at random moments while it saves a bank, on
every way a save can go, and counts what the kills leave behind once the
next sprite16 has started: banks that are neither the old one nor the new
one (torn), and files of sprite16's beside the bank or in the journal
directory (temporary files, journals).

    bench/kills_during_saves.py BINARY [BINARY ...] [--kills N] [--seed S]
                                [--paths rename,hardlink,...]

The paths (root is needed for unwritable and appendonly, which run the
editor as the user nobody, or need chattr):

    rename      a bank alone in a directory of the user's: a new file renamed over it
    hardlink    a bank with a second name: written in place
    unwritable  nobody's bank in a directory only root may write: in place
    appendonly  a bank in an append-only directory (chattr +a): in place
    import      `import --force` of a one-sprite sheet over a hard-linked bank

Every run saves over and over, by turns a bank of 254 sprites (65,024
bytes) and one of one sprite (256 bytes), both different in every byte, so
that a write cut short shows: the editor loads BIG.dat and saves it as
bank.dat, loads SMALL.dat and saves that, and so on; import runs by turns on
big.png and small.png in a loop of the shell. The kill (of the whole process
group) comes at a random moment of the first tenth of a second. After each
kill `sprite16 info bank.dat` runs, as the next start, with the same user
and journal directory; then bank.dat must be BIG.dat or SMALL.dat, and no
file of sprite16's may be left beside it or in the journal directory. Each
binary gets the same moments, one after the other in turn, so that the
figures compare side by side.
"""
import argparse
import os
import pwd
import random
import shutil
import signal
import subprocess
import tempfile
import time

BIG = bytes((i * 7 + i // 256) % 251 + 1 for i in range(65024))
SMALL = bytes((i * 13) % 253 + 2 for i in range(256))
ROUNDS = 500
# BIG.dat and SMALL.dat are listed first (capitals before small letters).
LOAD_BIG = "key alt+l\nkey enter\nkey y\n"
LOAD_SMALL = "key alt+l\nkey down\nkey enter\nkey y\n"
SAVE = "key alt+s\ntype bank\nkey enter\nkey y\n"
SCRIPT = "key enter\n" + (LOAD_BIG + SAVE + LOAD_SMALL + SAVE) * ROUNDS
IMPORTS = ("while :; do \"$0\" import --force big.png -o bank.dat; "
           "\"$0\" import --force small.png -o bank.dat; done")
PATHS = ["rename", "hardlink", "unwritable", "appendonly", "import"]


def nobody():
    entry = pwd.getpwnam("nobody")
    return entry.pw_uid, entry.pw_gid


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


class Setup:
    """One path's directory, bank, journal directory and command."""

    def __init__(self, binary, path, root):
        self.binary, self.path = binary, path
        self.top = tempfile.mkdtemp(prefix="sprite16-kills-", dir=root)
        os.chmod(self.top, 0o755)
        self.dir = os.path.join(self.top, "banks")
        self.state = os.path.join(self.top, "state")
        os.mkdir(self.dir)
        os.mkdir(self.state)
        self.user = None
        if path == "unwritable":
            self.user = nobody()
            os.chown(self.state, *self.user)
            os.chmod(self.dir, 0o755)  # root's: nobody may not write it
        self.at = lambda name: os.path.join(self.dir, name)
        write(self.at("script.txt"), SCRIPT.encode())
        write(self.at("BIG.dat"), BIG)
        write(self.at("SMALL.dat"), SMALL)
        for name, bank in (("big", "BIG.dat"), ("small", "SMALL.dat")):
            subprocess.run([binary, "export", bank, "-o", name + ".png"], cwd=self.dir, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.reset()
        if path == "appendonly":
            subprocess.run(["chattr", "+a", self.dir], check=True)

    def environment(self):
        env = dict(os.environ, XDG_STATE_HOME=self.state)
        env.pop("DISPLAY", None)
        return env

    def preexec(self):
        if self.user is not None:
            os.setgroups([])
            os.setgid(self.user[1])
            os.setuid(self.user[0])

    def command(self):
        if self.path == "import":
            return ["sh", "-c", IMPORTS, self.binary]
        return [self.binary, "--headless", "--script", "script.txt"]

    def reset(self):
        bank = self.at("bank.dat")
        with open(bank, "r+b" if os.path.exists(bank) else "wb") as f:
            f.write(BIG)
            f.truncate()
        if self.user is not None:
            os.chown(bank, *self.user)
        if self.path in ("hardlink", "import") and not os.path.exists(self.at("other.dat")):
            os.link(bank, self.at("other.dat"))

    def start(self):
        return subprocess.Popen(self.command(), cwd=self.dir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                env=self.environment(), preexec_fn=self.preexec, start_new_session=True)

    def next_start(self):
        subprocess.run([self.binary, "info", "bank.dat"], cwd=self.dir, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=self.environment(), preexec_fn=self.preexec)

    def leftovers(self):
        names = [n for n in os.listdir(self.dir) if n.startswith(".sprite16-")]
        journals = os.path.join(self.state, "sprite16")
        if os.path.isdir(journals):
            names += os.listdir(journals)
        return names

    def clear(self, names):
        flag = self.path == "appendonly" and names
        if flag:
            subprocess.run(["chattr", "-a", self.dir], check=True)
        for name in names:
            for where in (self.dir, os.path.join(self.state, "sprite16")):
                try:
                    os.unlink(os.path.join(where, name))
                except FileNotFoundError:
                    pass
        if flag:
            subprocess.run(["chattr", "+a", self.dir], check=True)

    def torn(self):
        with open(self.at("bank.dat"), "rb") as f:
            bank = f.read()
        return bank not in (BIG, SMALL)

    def remove(self):
        if self.path == "appendonly":
            subprocess.run(["chattr", "-a", self.dir])
        shutil.rmtree(self.top, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binaries", nargs="+")
    parser.add_argument("--kills", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--paths", default=",".join(PATHS))
    parser.add_argument("--root", default=None, help="where the scratch directories go (default: $TMPDIR)")
    args = parser.parse_args()
    paths = args.paths.split(",")
    if os.geteuid() != 0:
        skipped = [p for p in paths if p in ("unwritable", "appendonly")]
        if skipped:
            print("not root: skipping " + ", ".join(skipped))
        paths = [p for p in paths if p not in skipped]
    rng = random.Random(args.seed)
    for path in paths:
        setups = {b: Setup(b, path, args.root) for b in args.binaries}
        moments = [rng.uniform(0.01, 0.1) for _ in range(args.kills)]
        results = {b: [0, 0, 0] for b in args.binaries}  # torn, kills that left files, files
        for moment in moments:
            for b, s in setups.items():
                process = s.start()
                time.sleep(moment)
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                s.next_start()
                left = s.leftovers()
                results[b][0] += s.torn()
                results[b][1] += bool(left)
                results[b][2] += len(left)
                s.clear(left)
                s.reset()
        for b in args.binaries:
            torn, kills_left, files = results[b]
            print(f"{path:10} {b}: {args.kills} kills, {torn} torn banks, "
                  f"{kills_left} left files after the next start ({files} files)", flush=True)
        for s in setups.values():
            s.remove()


if __name__ == "__main__":
    main()
