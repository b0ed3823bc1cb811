// File: nuv/Nuv_vector.h
// Vectors of doubles and of integers.
#pragma once

#include "nuv/Nuv_math1.h"
#include "nuv/vector/TIntVector.h"
#include "nuv/vector/TVector.h"
#include "nuv/vector/TVectorOf.h"
