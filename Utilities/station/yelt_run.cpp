#include "yelt_run.h"

#include <cstdio>
#include <cstring>

#include "coordinates.h"
#include "station_geodesy.h"
#include "text_fields.h"

namespace {

// The result line, as printf's " distance: %6.2f deg %6.1f km          azimuth:
// %5.1f back_azim:%5.1f\n" writes it, through format_f (the same digits
// without printf's cost). Distances within 180 degrees and azimuths below
// 360 take at most 8 characters each; line holds 192 bytes, room for four
// numbers of 31.
void yelt_line(char *line, double dist, double km, double azimuth, double back_azim)
{
    const struct {
        const char *before;
        double value;
        int width, prec;
    } fields[] = {{" distance: ", dist, 6, 2},
                  {" deg ", km, 6, 1},
                  {" km          azimuth:", azimuth, 5, 1},
                  {" back_azim:", back_azim, 5, 1}};
    char *o = line;
    for (const auto &f : fields) {
        const size_t n = strlen(f.before);
        memcpy(o, f.before, n);
        o += n;
        const int len = format_f(o, 32, f.value, f.width, f.prec, false, false);
        o += len < 32 ? len : 31;
    }
    *o++ = '\n';
    *o = '\0';
}

} // namespace

int yelt_main()
{
    // Each answer is asked until it reads (ask_lat_lon).
    double epi_lat = 0.0, epi_lon = 0.0, sta_lat = 0.0, sta_lon = 0.0;
    char line[192];
    for (;;) {
        if (!ask_lat_lon(" lat lon epicenter ?\n", &epi_lat, &epi_lon))
            break;
        if (!ask_lat_lon(" lat lon station ?\n", &sta_lat, &sta_lon))
            break;
        double dist = 0.0;
        // back_azim is the azimuth at the epicentre towards the station,
        // azimuth the one at the station towards the epicentre.
        const double back_azim = station::yelt(&dist, epi_lat, epi_lon, sta_lat, sta_lon);
        const double azimuth = station::yelt(&dist, sta_lat, sta_lon, epi_lat, epi_lon);
        yelt_line(line, dist, dist * yelt_km_per_deg, azimuth, back_azim);
        fputs(line, stdout);
    }
    return 0;
}
