// File: nuv/math1/Math1Error.h
// The exception class of the foundation module's scalar, sorting, conversion and
// random-number functions.
#pragma once

#include "nuv/base/Types.h"

namespace nuv {

class NUV_API ENUVMath1Error : public ENUVError {
 public:
  using ENUVError::ENUVError;
};

}  // namespace nuv
