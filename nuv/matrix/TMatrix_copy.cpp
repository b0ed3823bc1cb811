// TMatrix: copying blocks in from the module's containers (CopyFrom overloads).
#include <algorithm>

#include "nuv/matrix/MatCommon.h"
#include "nuv/matrix/TIntMatrix.h"
#include "nuv/matrix/TMat3D.h"
#include "nuv/matrix/TMatrix.h"

namespace nuv {

// Copies the source block, clamped by ClampCopySource against the source extents SC x SR, into
// this matrix starting at (DestCol, DestRow). Snapshot fills Block column by column, with NR
// values per column.
void TMatrix::CopyFromSource(int SC, int SR, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                             int DestCol, int DestRow,
                             const std::function<void(int ColLo, int ColHi, int RowLo, int RowHi, double* Block)>& Snapshot) {
  int CLo = SourceColLo, RLo = SourceRowLo, CHi = SourceColHi, RHi = SourceRowHi;
  if (ClampCopySource(SC, SR, CLo, RLo, CHi, RHi)) {
    const size_t NR = static_cast<size_t>(RHi - RLo + 1);
    // A snapshot of the block, so that copying a matrix into itself reads old values.
    std::vector<double> Block = NewMatStore<double>(this, static_cast<size_t>(CHi - CLo + 1) * NR);
    Snapshot(CLo, CHi, RLo, RHi, Block.data());
    for (int c = CLo; c <= CHi; ++c) {
      // The destination index is formed in 64 bits before TargetIndex turns it into an int, so
      // DestCol plus the offset cannot overflow on the way.
      const int Dc = TargetIndex(static_cast<int64_t>(DestCol) + (c - CLo));
      // Column c of the snapshot starts at (c - CLo) * NR; for example, with CLo 2 and NR 3,
      // column 4 starts at 6.
      const double* From = Block.data() + static_cast<size_t>(c - CLo) * NR;
      for (int r = RLo; r <= RHi; ++r) SetVal(Dc, TargetIndex(static_cast<int64_t>(DestRow) + (r - RLo)), From[r - RLo]);
    }
  }
  // Changed fires even when the clamp left nothing to copy.
  Changed();
}

void TMatrix::CopyFrom(const TMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                       int DestCol, int DestRow) {
  if (MatSource == nullptr) return;
  // The source's row count is the column stride of its column-major store.
  const size_t SR = static_cast<size_t>(MatSource->FNRow);
  const double* Src = MatSource->Mat.data();
  CopyFromSource(MatSource->FNCol, MatSource->FNRow, SourceColLo, SourceRowLo, SourceColHi, SourceRowHi, DestCol,
                 DestRow, [&](int CLo, int CHi, int RLo, int RHi, double* Block) {
                   const size_t NR = static_cast<size_t>(RHi - RLo + 1);
                   for (int c = CLo; c <= CHi; ++c, Block += NR)
                     std::copy_n(Src + static_cast<size_t>(c - 1) * SR + static_cast<size_t>(RLo - 1), NR, Block);
                 });
}

void TMatrix::CopyFrom(const TMat3D* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                       int SourceLayer, int DestCol, int DestRow) {
  if (MatSource == nullptr) return;
  // The layer is clamped to 1..NrOfLayers; for example, with 3 layers, 0 becomes 1 and 9 becomes
  // 3.
  const int Layer = std::clamp(SourceLayer, 1, MatSource->NrOfLayers());
  CopyFromSource(MatSource->NrOfColumns(), MatSource->NrOfRows(), SourceColLo, SourceRowLo, SourceColHi, SourceRowHi,
                 DestCol, DestRow, [&](int CLo, int CHi, int RLo, int RHi, double* Block) {
                   for (int c = CLo; c <= CHi; ++c)
                     for (int r = RLo; r <= RHi; ++r) *Block++ = MatSource->Elem(c, r, Layer);
                 });
}

void TMatrix::CopyFrom(const TIntMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi,
                       int SourceRowHi, int DestCol, int DestRow) {
  if (MatSource == nullptr) return;
  CopyFromSource(MatSource->NrOfColumns(), MatSource->NrOfRows(), SourceColLo, SourceRowLo, SourceColHi, SourceRowHi,
                 DestCol, DestRow, [&](int CLo, int CHi, int RLo, int RHi, double* Block) {
                   for (int c = CLo; c <= CHi; ++c)
                     for (int r = RLo; r <= RHi; ++r) *Block++ = MatSource->Elem(c, r);
                 });
}

}  // namespace nuv
