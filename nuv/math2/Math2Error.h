// File: nuv/math2/Math2Error.h
// The exception classes of the multivariate-analysis and fitting module.
#pragma once

#include "nuv/base/Types.h"

namespace nuv {

// Raised by the module's functions (covariance, eigenvectors, principal components,
// clustering, curve fitting, smoothing, image correlation) with fixed English messages.
class NUV_API ENUVMath2Error : public ENUVError {
 public:
  using ENUVError::ENUVError;
};

// Offered to applications for their own mathematical failures; the library itself
// never raises it.
class NUV_API ENUVMathExp : public ENUVError {
 public:
  using ENUVError::ENUVError;
};

}  // namespace nuv
