// File: nuv/base/TBitFld.h
// TBitFld: a field of Boolean bits numbered 0..Size(), with counting, inversion,
// copying and bitwise combination with another field (TLogicOp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuv/base/Types.h"
#include "nuv/platform/TObject.h"

namespace nuv {

class NUV_API TBitFld : public TObject {
 public:
  // A new field holds no bits (Size() = -1).
  TBitFld() = default;
  std::string ClassName() const override { return "TBitFld"; }

  // The field holds bits 0..MaxBit (MaxBit + 1 bits). Bits that survive keep their
  // values, new bits are false. A negative MaxBit leaves a field without bits.
  void SetSize(int MaxBit);
  // The highest bit index (the last SetSize argument); -1 for a field without bits.
  int Size() const { return FMaxBit; }

  // All bits false.
  void Clear();
  // Bit Ix; false for an index outside 0..Size().
  bool GetBit(int Ix) const;
  // Sets bit Ix to Value; an index outside 0..Size() is ignored.
  void SetBit(int Ix, bool Value);
  // Number of bits that are true.
  int CountTrueBits() const;
  // Every bit 0..Size() flipped.
  void Invert();
  // Becomes a copy of Source (size and bits); nothing for a null Source.
  void Clone(const TBitFld* Source);
  // Bit by bit, for every bit i of this field: this[i] := this[i] <Op> Other[i], where
  // bits beyond Other's size count as false. loAnd: a and b; loNand: not (a and b);
  // loXor: a xor b; loOr: a or b; loNor: not (a or b); loXnor: not (a xor b).
  // The size of this field does not change. A null Other or an Op outside the
  // enumeration changes nothing.
  void CombineWith(const TBitFld* Other, TLogicOp Op);

 private:
  // Clears the unused bits of the last word, so that whole-word operations stay exact.
  void MaskTail();

  int FMaxBit = -1;
  std::vector<uint64_t> FWords;
};

}  // namespace nuv
