// File: nuv/Nuv_wavelet.h
// Daubechies wavelet transform.
#pragma once

#include "nuv/Nuv_math1.h"
#include "nuv/wavelet/TWavelet1D.h"
