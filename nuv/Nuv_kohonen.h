// File: nuv/Nuv_kohonen.h
// Self-organizing (Kohonen) maps.
#pragma once

#include "nuv/Nuv_matrix.h"
#include "nuv/kohonen/TKohonen.h"
