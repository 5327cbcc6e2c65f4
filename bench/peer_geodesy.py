"""Distance and azimuth on geocentric latitudes for whole arrays: the steps
of the station tools' routine (factor 1 - 1/297^2), written with NumPy for
the peer scripts of bench/tools-vs-numpy.sh."""
import numpy as np

PI = 3.141592653589793
DEG2RAD = PI / 180.0
FACTOR = 0.9999886632883266


def yelt(lat1, lon1, lat2, lon2):
    """Angular distance (degrees) and azimuth at point 1 towards point 2."""
    lon1 = np.where(lon1 < 0.0, lon1 + 360.0, lon1)
    lon2 = np.where(lon2 < 0.0, lon2 + 360.0, lon2)
    c1 = PI / 2 - np.arctan(FACTOR * np.tan(lat1 * DEG2RAD))
    c2 = PI / 2 - np.arctan(FACTOR * np.tan(lat2 * DEG2RAD))
    dl = lon2 * DEG2RAD - lon1 * DEG2RAD
    cos_d = np.clip(np.cos(c1) * np.cos(c2) + np.sin(c1) * np.sin(c2) * np.cos(dl), -1.0, 1.0)
    sin_d = np.sqrt(1.0 - cos_d * cos_d)
    dist = np.arccos(cos_d) * 180.0 / PI
    with np.errstate(divide="ignore", invalid="ignore"):
        az = np.arctan2(np.sin(dl) * np.sin(c1) / sin_d,
                        (np.cos(c2) - np.cos(c1) * cos_d) / (np.sin(c2) * sin_d))
    az = np.where(az < 0.0, az + 2 * PI, az) * 180.0 / PI
    az = np.where((dist == 0.0) | (sin_d == 0.0), 0.0, az)
    az = np.where(c2 == PI, 180.0, az)
    az = np.where(c2 == 0.0, 0.0, az)
    same = (lat1 == lat2) & (lon1 == lon2)
    dist = np.where(same, 0.0, dist)
    az = np.where(same, 0.0, az) + 0.0
    return dist, az
