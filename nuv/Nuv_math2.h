// File: nuv/Nuv_math2.h
// Multivariate analysis, clustering, curve fitting, smoothing, image correlation,
// polygons.
#pragma once

#include "nuv/Nuv_matrix.h"
#include "nuv/math2/Math2Error.h"
#include "nuv/math2/TCurveFit.h"
#include "nuv/math2/clustering.h"
#include "nuv/math2/imgcorr.h"
#include "nuv/math2/knn.h"
#include "nuv/math2/multivariate.h"
#include "nuv/math2/polygon.h"
#include "nuv/math2/regression.h"
#include "nuv/math2/smoothing.h"
#include "nuv/math2/svdsolve.h"
// CalcFishQ (Fisher's separation quotient) is shared with the statistics module.
#include "nuv/statis/gammabeta.h"
