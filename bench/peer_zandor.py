#!/usr/bin/env python3
"""NumPy peer of zandor for bench/tools-vs-numpy.sh: reads zandor.ini, the
coordinate file (once) and the station list from the working directory and
the epicentres from standard input, and writes the lines that zandor
prints and appends to its log. Well-formed files only."""
import sys

import numpy as np

from peer_geodesy import PI, yelt

KM_PER_DEG = PI * 6371.5 / 180.0
PROMPT = " lat lon epicenter ?\n"


def read_config(out):
    names = {"STATION_COORD": "", "STATION_LIST": "", "LOG_FILE": ""}
    out.append(" 200 ")
    with open("zandor.ini") as f:
        for line in f:
            line = line.rstrip("\n")
            if line[:1] in (";", "#"):
                continue
            out.append(line + "\n")
            words = line.split()
            if len(words) >= 2 and words[0] in names:
                names[words[0]] = words[1]
    out.append("%s \n%s \n%s \n" % (names["STATION_COORD"], names["STATION_LIST"], names["LOG_FILE"]))
    return names


def main():
    out = []
    names = read_config(out)
    # The first record whose name agrees in its first 5 characters.
    table = {}
    with open(names["STATION_COORD"]) as f:
        for line in f:
            w = line.split()
            table.setdefault(w[0][:5], (float(w[1]), float(w[2])))
    with open(names["STATION_LIST"]) as f:
        wanted = f.read().split()
    found = [n for n in wanted if n[:5] in table]
    missing = {n for n in wanted if n[:5] not in table}
    lat = np.array([table[n[:5]][0] for n in found])
    lon = np.array([table[n[:5]][1] for n in found])
    form = ("%s\tDelta: %6.2f deg: %7.1f km\tAZ:%5.1f\tback_AZ: %5.1f\t%+06.2f\t%+07.2f"
            "\t%+06.2f\t%+07.2f\n")
    end = " Results are written in %s press Ctrl C to quit \n" % names["LOG_FILE"]
    with open(names["LOG_FILE"], "a") as log:
        for answer in sys.stdin:
            out.append(PROMPT)
            e_lat, e_lon = (float(v) for v in answer.split()[:2])
            elat, elon = np.full(lat.shape, e_lat), np.full(lat.shape, e_lon)
            dist, back_az = yelt(elat, elon, lat, lon)
            _, az = yelt(lat, lon, elat, elon)
            cols = [a.tolist() for a in (dist, dist * KM_PER_DEG, az, back_az, lat, lon)]
            screen, logged, k = [], [], 0
            for name in wanted:
                if name in missing:
                    screen.append("Erreur station %s non existante\n" % name)
                    continue
                line = form % (name, *(c[k] for c in cols), e_lat, e_lon)
                screen.append(line)
                logged.append(line)
                k += 1
            out.append("".join(screen))
            log.write("".join(logged) + "\n")
            out.append(end)
    out.append(PROMPT)
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
