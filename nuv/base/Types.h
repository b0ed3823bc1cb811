// File: nuv/base/Types.h
// The shared types of the base package: the ENUVError root exception, dynamic
// arrays, points, the dimension/orientation/logic/kind enumerations, the event
// types of components and the sentinel constants.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "nuv/platform/Events.h"
#include "nuv/platform/Exceptions.h"

namespace nuv {

// Root of the library's own exceptions; every module class derives from it.
class NUV_API ENUVError : public Exception {
 public:
  using Exception::Exception;
};

// 0-based dynamic arrays.
using TDoubleArray = std::vector<double>;
using TIntArray = std::vector<int>;
using TDouble2DArray = std::vector<TDoubleArray>;

// A point in the plane.
struct TPointDouble {
  double X = 0;
  double Y = 0;
};
using TPDblArray = std::vector<TPointDouble>;

// An axis-parallel rectangle, Left <= Right and Bottom <= Top expected.
struct TRectDouble {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
};

// One value per column or one value per row.
enum class TDims : uint8_t { dimColumns, dimRows };
// One result per row or one result per column.
enum class TOrientation : uint8_t { orRows, orColumns };

// Bitwise combination of two bit fields (TBitFld::CombineWith), applied bit by bit
// as "this := this <op> other": AND, NOT AND, exclusive OR, OR (ordinal 3),
// NOT OR, NOT exclusive OR.
enum class TLogicOp : uint8_t { loAnd, loNand, loXor, loOr, loNor, loXnor };

// Element kind of untyped memory blocks, used by ordinal: 0 and 1 are 8-byte
// doubles, 2 is the 4-byte single, 3 and 4 are 4-byte signed integers; the other
// kinds are not supported by the untyped array operations.
enum class TVarKind : uint8_t {
  vkDouble, vkReal, vkSingle, vkInteger, vkLongint, vkByte, vkShortint, vkWord,
  vkSmallint, vkExtended
};

// Angle notations: decimal degrees; degrees and decimal minutes; degrees, minutes
// and decimal seconds; a plain decimal number.
enum class TDegreeFormat : uint8_t { dfDecDeg, dfDegMin, dfDegMinSec, dfPlainNum };

// Language of month and day names for text scanners.
enum class TLanguage : uint8_t { lgEnglish, lgGerman };

// Decimal separator accepted by the number validators: the point, the comma, or either.
enum class TDecPSep : uint8_t { dsPoint, dsComma, dsBoth };

// Component events, the sender first.
using TOnPercentDoneEvent = std::function<void(TObject* Sender, int Percent)>;
using TOnCheckAbortEvent = std::function<void(TObject* Sender, bool& Abort)>;
// Code 0: two vector elements, 1: two columns, 2: two rows were exchanged; then the
// two exchanged indices and the first and last index of the other dimension's range.
using TSortExchgEvent =
    std::function<void(TObject* Sender, uint8_t ExchgWhat, int Index1, int Index2, int First, int Last)>;

// Sentinels larger than any data value, and two constants.
inline constexpr double uc_MaxDouble = 1.0e300;
inline constexpr double uc_MaxReal = 1.0e300;
inline constexpr double uc_sqrt2 = 1.41421356237309504880;
inline constexpr double uc_sqrt2pitom1 = 0.39894228040143267794;  // 1 / sqrt(2 pi)

}  // namespace nuv
