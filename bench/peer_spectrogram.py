#!/usr/bin/env python3
"""scipy.signal.spectrogram on the windows of bench/tyvold_bench.cpp: a day
at 1 sample/s (float32), 512-sample Hamming windows every 256 samples, FFT
length 1024, mean removed, moduli. Prints the median of 10 runs of 20 calls,
per call, for bench/tools-vs-numpy.sh."""
import time

import numpy as np
from scipy import signal


def main():
    n = 86400
    i = np.arange(n)
    noise = np.empty(n, dtype=np.float32)
    s = 12345
    for k in range(n):
        s = (s * 1103515245 + 12345) & 0xFFFFFFFF
        noise[k] = ((s >> 8) % 1000) / 1000.0
    x = (np.sin(0.05 * i).astype(np.float32) + noise).astype(np.float32)
    times = []
    for _ in range(10):
        t0 = time.perf_counter()
        for _ in range(20):
            f, t, sxx = signal.spectrogram(x, fs=1.0, window="hamming", nperseg=512, noverlap=256,
                                           nfft=1024, detrend="constant", mode="magnitude")
        times.append((time.perf_counter() - t0) / 20)
    times.sort()
    print("scipy.signal.spectrogram, %d windows: %.2f ms (median of 10 runs of 20 calls)"
          % (sxx.shape[1], 1000 * (times[4] + times[5]) / 2))


if __name__ == "__main__":
    main()
