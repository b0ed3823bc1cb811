// File: nuv/Nuv_math1.h
// Foundation module: scalar numerics, array sorting and selection, number and text
// conversion, random numbers.
#pragma once

#include "nuv/Nuv_base.h"
#include "nuv/math1/Math1Error.h"
#include "nuv/math1/RandomNumbers.h"
#include "nuv/math1/TKahanSum.h"
#include "nuv/math1/conversion.h"
#include "nuv/math1/scalar.h"
#include "nuv/math1/sorting.h"
