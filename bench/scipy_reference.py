"""Times scipy's sosfreqz on the sections of a channel, for the response bench.

Usage: scipy_reference.py SECTIONS_FILE, one section a line as b0 b1 b2 a0 a1 a2.
Evaluates the cascade on the program's 8193 axis points (0..24000 Hz at
48 kHz) with its level in dB and its angle, and prints "median_ms X" of
several runs. Without scipy it says so and prints no median.
"""
import sys
import time

try:
    import numpy as np
    from scipy.signal import sosfreqz
except ImportError:
    print("scipy is not installed for this interpreter (Debian package python3-scipy)")
    sys.exit(0)


def main():
    sos = np.loadtxt(sys.argv[1], ndmin=2)
    w = 2.0 * np.pi * np.arange(8193) / 16384.0
    times = []
    for _ in range(30):
        start = time.perf_counter()
        _, h = sosfreqz(sos, worN=w)
        level = 20.0 * np.log10(np.maximum(np.abs(h), 1e-300))
        angle = np.angle(h)
        times.append(time.perf_counter() - start)
    assert level.shape == angle.shape == (8193,)
    times.sort()
    print("median_ms %.6f" % (1000.0 * times[len(times) // 2]))


if __name__ == "__main__":
    main()
