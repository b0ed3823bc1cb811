// File: nuv/Nuv_matrix.h
// Matrices of doubles and integers, 3-D and 4-D arrays.
#pragma once

#include "nuv/Nuv_vector.h"
#include "nuv/matrix/MatXml.h"
#include "nuv/matrix/TIntMatrix.h"
#include "nuv/matrix/TMat3D.h"
#include "nuv/matrix/TMat4D.h"
#include "nuv/matrix/TMatNDCore.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/matrix/TMatrixCore.h"
#include "nuv/matrix/svd.h"
