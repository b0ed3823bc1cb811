// File: nuv/platform/Geometry.h
// The platform's integer point and rectangle (pixel coordinates: Y grows downwards,
// so a well-formed rectangle has Left < Right and Top < Bottom).
#pragma once

namespace nuv {

// A pixel position.
struct TPoint {
  int X = 0;
  int Y = 0;
};

// A rectangle of pixels.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

}  // namespace nuv
