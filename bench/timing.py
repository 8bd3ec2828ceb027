"""The wall time of whole processes, for the side-by-side benchmarks."""
import subprocess
import sys
import time


def run_time(argv, cwd):
    """One run of argv in cwd, in milliseconds; a failed run ends the benchmark."""
    start = time.perf_counter_ns()
    done = subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter_ns() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
    return elapsed / 1e6


def run_rounds(jobs, runs, cwd, times):
    """Each job's programs (sprite16's builds, then the other program) in
    turn, the order reversed every other round; times[(job, who)] gathers
    the milliseconds of program `who` of `job`."""
    for r in range(runs):
        for job, (ours, theirs) in jobs.items():
            argvs = ours + [theirs]
            order = range(len(argvs)) if r % 2 == 0 else reversed(range(len(argvs)))
            for who in order:
                times.setdefault((job, who), []).append(run_time(argvs[who], cwd))
