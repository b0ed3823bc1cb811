// File: nuv/statis/StatisTypes.h
// The exception class of the statistics module and the significance levels of the
// Kolmogorov-Smirnov critical values.
#pragma once

#include <cstdint>

#include "nuv/base/Types.h"

namespace nuv {

class NUV_API ENUVStatisError : public ENUVError {
 public:
  using ENUVError::ENUVError;
};

// Significance levels 0.20, 0.15, 0.10, 0.05 and 0.01, in this order.
enum class TSignifLevel : uint8_t { Dot20, Dot15, Dot10, Dot05, Dot01 };

}  // namespace nuv
