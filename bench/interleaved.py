#!/usr/bin/python3
"""Times whole commands in interleaved rounds: each round runs every command once, the order
reversed every other round, so that a machine whose load changes meanwhile weighs on all of them
alike (hyperfine runs all of one command's runs before the next's). Prints the median and the
fastest run of each, and the ratios of both to the first command.
Usage: bench/interleaved.py ROUNDS NAME=COMMAND...
for example: bench/interleaved.py 20 "old=old/build/tamrilo-convert foto.jpg" \\
                 "new=build/tamrilo-convert foto.jpg" "magick=convert foto.jpg pbm:-" """
import shlex
import statistics
import subprocess
import sys
import time


def main():
    if len(sys.argv) < 3 or not sys.argv[1].isdigit() or any("=" not in a for a in sys.argv[2:]):
        sys.exit(__doc__)
    rounds = int(sys.argv[1])
    commands = [(name, shlex.split(line)) for name, line in (a.split("=", 1) for a in sys.argv[2:])]
    times = {name: [] for name, _ in commands}

    def run(argv):
        subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

    for _, argv in commands:  # warm the caches
        run(argv)
        run(argv)
    for r in range(rounds):
        for name, argv in commands if r % 2 == 0 else commands[::-1]:
            start = time.perf_counter()
            run(argv)
            times[name].append(time.perf_counter() - start)
    first = commands[0][0]
    for name, _ in commands:
        median, fastest = statistics.median(times[name]), min(times[name])
        print("%-14s median %8.1f ms  fastest %8.1f ms  / %s: %.2f (fastest %.2f)"
              % (name, median * 1e3, fastest * 1e3, first, median / statistics.median(times[first]),
                 fastest / min(times[first])))


main()
