// File: nuv/Nuv_statis.h
// Special functions, distributions, hypothesis tests, random generator, cross validator.
#pragma once

#include "nuv/Nuv_matrix.h"
