// File: nuv/nuvcalqpack.h
// Umbrella header: every module of the library.
#pragma once

#include "nuv/Nuv_math1.h"
#include "nuv/Nuv_complex.h"
#include "nuv/Nuv_vector.h"
#include "nuv/Nuv_matrix.h"
#include "nuv/Nuv_datatable.h"
#include "nuv/Nuv_statis.h"
#include "nuv/Nuv_math2.h"
#include "nuv/Nuv_fourier.h"
#include "nuv/Nuv_wavelet.h"
#include "nuv/Nuv_sline.h"
#include "nuv/Nuv_kohonen.h"
