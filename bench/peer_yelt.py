#!/usr/bin/env python3
"""NumPy peer of yelt for bench/tools-vs-numpy.sh: reads the answers from
standard input (an epicentre line, then a station line, "lat lon" each) and
writes the prompts and result lines that yelt writes. Well-formed input
only."""
import sys

import numpy as np

from peer_geodesy import PI, yelt

KM_PER_DEG = PI * 6371.0 / 180.0


def main():
    v = np.array(sys.stdin.buffer.read().split(), dtype=float).reshape(-1, 4)
    epi_lat, epi_lon, sta_lat, sta_lon = v[:, 0], v[:, 1], v[:, 2], v[:, 3]
    dist, back_azim = yelt(epi_lat, epi_lon, sta_lat, sta_lon)
    _, azim = yelt(sta_lat, sta_lon, epi_lat, epi_lon)
    head = " lat lon epicenter ?\n lat lon station ?\n"
    form = head + " distance: %6.2f deg %6.1f km          azimuth:%5.1f back_azim:%5.1f\n"
    out = "".join(form % row for row in zip(dist.tolist(), (dist * KM_PER_DEG).tolist(),
                                            azim.tolist(), back_azim.tolist()))
    sys.stdout.write(out + " lat lon epicenter ?\n")


if __name__ == "__main__":
    main()
