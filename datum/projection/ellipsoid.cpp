#include "datum/projection/ellipsoid.h"
