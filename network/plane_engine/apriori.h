#pragma once
// A-priori standard errors of the measurements and the observation weights.

#include "network/plane_engine/plane_engine_host.h"

namespace plane_engine {

// Reads the four a-priori error boxes of the settings into AngleError (s),
// DistanceErrorA (cm), DistanceErrorB (cm/km) and AzimuthError (s). A box
// that is empty or no number gets its default, is marked red and rewritten;
// a value of exactly 0 asks whether to take the default (No stops the run).
// The numbers are read at full precision ("0.5mm" is 0.05 cm whatever the
// length decimals).
void ReadAprioriErrors(PlaneRun& run);

// Forms UnitWeightError and the weights of all observations (and sizes the
// reduction lists). exchangeDistances: after the error of distance k is
// formed from DistanceValue[k], DistanceValue[k] and DistanceGridValue[k]
// are exchanged, so the equations use the grid distance.
void FormWeights(PlaneRun& run, bool exchangeDistances);

// Standard error (m) of a distance of S metres by the chosen formula, from
// a (cm) and b (cm/km).
double DistanceStandardError(double a, double b, double S, DistanceErrorFormula formula);

} // namespace plane_engine
