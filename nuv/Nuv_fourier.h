// File: nuv/Nuv_fourier.h
// Fast Fourier transform.
#pragma once

#include "nuv/Nuv_math1.h"
#include "nuv/fourier/TFastFourier.h"
