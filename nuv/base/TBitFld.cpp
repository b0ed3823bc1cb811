/*
 * Packs the bits into 64-bit words: bit Ix sits in word Ix / 64 at position Ix % 64, and FMaxBit
 * is the highest valid index. Every operation that can set bits above FMaxBit in the last word
 * ends with MaskTail, so those bits stay zero. CountTrueBits, growing in SetSize and the
 * whole-word loops rely on that zero tail.
 */
#include "nuv/base/TBitFld.h"

#include <algorithm>
#include <bit>

namespace nuv {

void TBitFld::SetSize(int MaxBit) {
  if (MaxBit < 0) {
    FMaxBit = -1;
    FWords.clear();
    return;
  }
  // The count is taken in size_t so that MaxBit = 2^31 - 1 cannot overflow; MaxBit 69 gives 70
  // bits in (70 + 63) / 64 = 2 words.
  const size_t NBits = static_cast<size_t>(MaxBit) + 1;
  const int OldMax = FMaxBit;
  FMaxBit = MaxBit;
  FWords.resize((NBits + 63) / 64, 0);
  // Shrinking may leave old bits above the new end in the last word; growing needs
  // them cleared too, so that new bits start false.
  if (OldMax >= MaxBit) MaskTail();
}

void TBitFld::MaskTail() {
  if (FMaxBit < 0) return;
  // FMaxBit 69 gives 69 % 64 + 1 = 6, so the last word keeps its low six bits (mask 0x3F). FMaxBit
  // 63 gives 64, and the shift is skipped because a shift by 64 is undefined.
  const unsigned Used = static_cast<unsigned>(FMaxBit % 64) + 1;  // bits used in the last word
  if (Used < 64) FWords.back() &= (uint64_t{1} << Used) - 1;
}

void TBitFld::Clear() { std::fill(FWords.begin(), FWords.end(), 0); }

bool TBitFld::GetBit(int Ix) const {
  if (Ix < 0 || Ix > FMaxBit) return false;
  return (FWords[static_cast<size_t>(Ix) / 64] >> (static_cast<unsigned>(Ix) % 64)) & 1;
}

void TBitFld::SetBit(int Ix, bool Value) {
  if (Ix < 0 || Ix > FMaxBit) return;
  const uint64_t Mask = uint64_t{1} << (static_cast<unsigned>(Ix) % 64);
  uint64_t& W = FWords[static_cast<size_t>(Ix) / 64];
  W = Value ? (W | Mask) : (W & ~Mask);
}

int TBitFld::CountTrueBits() const {
  int64_t Count = 0;
  for (const uint64_t W : FWords) Count += std::popcount(W);
  return static_cast<int>(Count);
}

void TBitFld::Invert() {
  for (uint64_t& W : FWords) W = ~W;
  MaskTail();
}

void TBitFld::Clone(const TBitFld* Source) {
  if (Source == nullptr || Source == this) return;
  FMaxBit = Source->FMaxBit;
  FWords = Source->FWords;
}

void TBitFld::CombineWith(const TBitFld* Other, TLogicOp Op) {
  if (Other == nullptr) return;
  if (static_cast<uint8_t>(Op) > static_cast<uint8_t>(TLogicOp::loXnor)) return;
  for (size_t i = 0; i < FWords.size(); ++i) {
    const uint64_t A = FWords[i];
    const uint64_t B = i < Other->FWords.size() ? Other->FWords[i] : 0;
    uint64_t R = 0;
    switch (Op) {
      case TLogicOp::loAnd: R = A & B; break;
      case TLogicOp::loNand: R = ~(A & B); break;
      case TLogicOp::loXor: R = A ^ B; break;
      case TLogicOp::loOr: R = A | B; break;
      case TLogicOp::loNor: R = ~(A | B); break;
      case TLogicOp::loXnor: R = ~(A ^ B); break;
    }
    FWords[i] = R;
  }
  // loNand, loNor and loXnor set the unused tail bits of the last word, and this clears them
  // again.
  MaskTail();
}

}  // namespace nuv
