// The yelt program: an epicentre and a station asked at the console, again
// and again, and their distance and azimuths printed.
#ifndef YELT_RUN_H
#define YELT_RUN_H

#include "station_geodesy.h"

// Kilometres per degree of arc on yelt's Earth of radius 6371.0 km.
const double yelt_km_per_deg = station::pi * 6371.0 / 180.0;

// Runs until standard input ends, then returns 0.
int yelt_main();

#endif
