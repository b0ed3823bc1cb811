// File: nuv/Nuv_sline.h
// Straight lines in the plane.
#pragma once

#include "nuv/Nuv_math1.h"
#include "nuv/sline/TSLine.h"
