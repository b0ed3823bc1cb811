// File: nuv/Nuv_statis.h
// Special functions, distributions, hypothesis tests, random generator, cross validator.
#pragma once

#include "nuv/Nuv_matrix.h"
#include "nuv/statis/StatisTypes.h"
#include "nuv/statis/TCrossValidator.h"
#include "nuv/statis/TRandGen.h"
#include "nuv/statis/distributions.h"
#include "nuv/statis/hypotests.h"
#include "nuv/statis/kolmogorov.h"
#include "nuv/statis/gammabeta.h"
