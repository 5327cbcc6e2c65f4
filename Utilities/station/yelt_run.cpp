#include "yelt_run.h"

#include <cstdio>

#include "coordinates.h"
#include "station_geodesy.h"

int yelt_main()
{
    // A value that does not scan keeps what it was: all start at 0.
    double epi_lat = 0.0, epi_lon = 0.0, sta_lat = 0.0, sta_lon = 0.0;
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
        printf(" distance: %6.2f deg %6.1f km          azimuth:%5.1f back_azim:%5.1f\n", dist,
               dist * yelt_km_per_deg, azimuth, back_azim);
    }
    return 0;
}
