#!/usr/bin/env python3
"""Writes the inputs of bench/tools-vs-numpy.sh into DIR (made when missing).

  zandor/zandor.ini, zandor/coords.txt   COORDS station records
  zandor/list.txt                        LIST names taken from them
  zandor/epi_E.txt                       E epicentres, one a line, for each E
  yelt_P.txt                             P pairs (epicentre line, station line)
  points_N.txt                           N points of a noisy straight line

The same seed gives the same files. Most stations have names of 5 to 8
characters whose first 5 differ; a few share their first 5 with an earlier
record (the earlier one is the station found), and the list names a few
stations that the coordinate file does not hold.

usage: make_tool_inputs.py DIR COORDS LIST "E1 E2" "P1 P2" "N1 N2"
"""
import os
import random
import string
import sys


def coord(rng, limit):
    return rng.uniform(-limit, limit)


def main():
    out, n_coords, n_list = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    epicentres = [int(v) for v in sys.argv[4].split()]
    pairs = [int(v) for v in sys.argv[5].split()]
    points = [int(v) for v in sys.argv[6].split()]
    rng = random.Random(20240501)
    zdir = os.path.join(out, "zandor")
    os.makedirs(zdir, exist_ok=True)

    letters = string.ascii_uppercase + string.digits
    names, seen = [], set()
    while len(names) < n_coords:
        head = rng.choice(string.ascii_uppercase) + "".join(rng.choice(letters) for _ in range(4))
        if head in seen:
            continue
        seen.add(head)
        names.append(head + "".join(rng.choice(letters) for _ in range(rng.randint(0, 3))))
    # One record in 500 repeats the first 5 characters of an earlier one.
    for i in range(500, n_coords, 500):
        names[i] = names[rng.randrange(i)][:5] + "DUP"
    with open(os.path.join(zdir, "coords.txt"), "w") as f:
        for name in names:
            f.write("%s %.4f %.4f %d\n" % (name, coord(rng, 89.9), coord(rng, 180.0), rng.randint(0, 3000)))
    with open(os.path.join(zdir, "list.txt"), "w") as f:
        for i in range(n_list):
            if i % 250 == 249:
                f.write("QQ%05d\n" % i)  # not in the coordinate file
            else:
                f.write(names[rng.randrange(n_coords)] + "\n")
    with open(os.path.join(zdir, "zandor.ini"), "w") as f:
        f.write("# bench\nSTATION_COORD coords.txt\nSTATION_LIST list.txt\nLOG_FILE zandor.log\n")
    for e in epicentres:
        with open(os.path.join(zdir, "epi_%d.txt" % e), "w") as f:
            for _ in range(e):
                f.write("%.3f %.3f\n" % (coord(rng, 89.0), coord(rng, 180.0)))

    for p in pairs:
        with open(os.path.join(out, "yelt_%d.txt" % p), "w") as f:
            for _ in range(p):
                f.write("%.3f %.3f\n%.3f %.3f\n" % (coord(rng, 89.0), coord(rng, 180.0),
                                                    coord(rng, 89.0), coord(rng, 180.0)))

    for n in points:
        with open(os.path.join(out, "points_%d.txt" % n), "w") as f:
            for i in range(n):
                x = i * 0.01 + rng.random() * 0.005
                f.write("%.6f %.6f\n" % (x, 2.5 * x - 7.0 + rng.gauss(0.0, 0.3)))


if __name__ == "__main__":
    main()
