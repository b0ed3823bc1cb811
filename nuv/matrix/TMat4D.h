// File: nuv/matrix/TMat4D.h
// TMat4D: a dense four-dimensional array of doubles addressed (column, row, layer,
// time slot), all 1-based, never empty; with a binary block file that can be written,
// read back in part and appended to, progress through OnPercentDone, cuts and
// resampling, reductions over layers and time slots into a TMatrix, and statistics.
//
// Storage: one flat block in the canonical order, element (x, y, z, t) at
// (((t - 1) * NrOfLayers + (z - 1)) * NrOfRows + (y - 1)) * NrOfColumns + (x - 1):
// time slot outermost, then layer, row, column fastest (Data()).
//
// Binary file (SaveBinary, LoadBinary, AppendToBinaryFile, ReadBinaryHeader): blocks of
// 4096 bytes. Block 0 is the header: columns, rows, layers and the number of time slots
// stored, as little-endian int32 at offsets 0, 4, 8 and 12; the identifier's length L
// (0..255; DataID is cut to 255 bytes) at 16 and its bytes from 17; zeros elsewhere.
// Blocks 1, 2, ... hold the values of the stored slots in the canonical order as
// little-endian doubles, 512 per block: value k (0-based) at byte 8 (k mod 512) of
// block k div 512 + 1. The last block is written in full, zeros after the last value;
// a file of n values has 1 + max(1, ceil(n / 512)) blocks. TMatrix::SaveBinary writes
// the same file for one layer and one time slot.
//
// The binary file operations let the platform's input/output exceptions through:
// EInOutError "Cannot open file "<name>"" for a file that cannot be opened, EStreamError
// "Stream read error" / "Stream write error" for a file shorter than its header claims
// or a failed write, and EInOutError "Invalid header in file "<name>"" for a header
// whose columns, rows or layers are below 1 or whose slot count is negative. Every
// check against the file's size comes before anything is allocated or changed.
//
// Interchange text: the format of nuv/matrix/MatXml.h with four extents (numcols,
// numrows, numplanes, numtimeslots) and cells "<cell>x y z t value</cell>", written
// column by column, time slots fastest; values as the shortest text that reads back
// as the same double. An extent of 0 is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuv/base/Types.h"
#include "nuv/matrix/TMat3D.h"
#include "nuv/matrix/TMatNDCore.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/platform/TObject.h"
#include "nuv/platform/TextFile.h"

namespace nuv {

struct TMatXmlContent;
class TFileStream;

class NUV_API TMat4D : public TMatNDCore, public TMatXmlFileMembers<TMat4D, 4> {
 public:
  // 1 x 1 x 1 x 1, the cell 0.0, DataID empty. Allocation failure: ENUVMatrixError
  // "Component "Name": not enough memory on heap".
  explicit TMat4D(TComponent* AOwner = nullptr);
  ~TMat4D() override;
  std::string ClassName() const override { return "TMat4D"; }

  // From a TMat4D: the four extents, DataID, every cell and the OnChange and
  // OnPercentDone handlers (shared); no OnChange. Any other source: the platform's
  // refusal (EConvertError).
  void Assign(const TPersistent* Source) override;
  // Resizes to the source's extents (OnChange when they differ), copies every cell,
  // then raises OnChange. Null source: nothing.
  void Clone(const TMat4D* MatSource);

  // ---- size (NrOfColumns, NrOfRows and NrOfLayers: TMatNDCore) ----
  int NrOfTimeSlots() const { return FNumT; }
  // A value below 1 counts as 1; Resize with the other extents unchanged.
  void SetNrOfColumns(int Value);
  void SetNrOfRows(int Value);
  void SetNrOfLayers(int Value);
  void SetNrOfTimeSlots(int Value);
  // When the request differs from the present size and all four values are > 0, the
  // store is reallocated (the values in the overlap of the old and new extents stay at
  // their place, new cells are 0.0), the extents are set and OnChange is raised; a
  // request with any value <= 0 is ignored. Returns true. A failed allocation (also a
  // size beyond the address space) raises ENUVMatrixError "Component "Name": not
  // enough memory on heap" and leaves the array as it was.
  bool Resize(int Nc, int Nr, int Nl, int Nt);
  // Resize, then Fill(0.0).
  bool ResizeAndClear(int Nc, int Nr, int Nl, int Nt);
  // Megabytes of element storage: NrOfColumns / 1048576 * NrOfRows * NrOfLayers *
  // NrOfTimeSlots * 8, evaluated in this order in double.
  double MemoryConsumed() const;

  // ---- elements: reads outside the extents give 0.0, writes there are dropped; a
  // write raises no OnChange ----
  double Elem(int Nx, int Ny, int Nz, int Nt) const { return GetVal(Nx, Ny, Nz, Nt); }
  void SetElem(int Nx, int Ny, int Nz, int Nt, double Value) { SetVal(Nx, Ny, Nz, Nt, Value); }

  // DataID, OnChange, the column, row and layer ranges, FillRandomUniform,
  // FillRandomGauss and Data: TMatNDCore.

  // ---- events ----
  const TOnPercentDoneEvent& OnPercentDone() const { return FOnPercentDone; }
  void SetOnPercentDone(TOnPercentDoneEvent Handler) { FOnPercentDone = std::move(Handler); }
  // Calls OnPercentDone(this, Percent) when assigned (Sender is not passed on).
  void PercDone(TObject* Sender, int Percent);

  // ---- ranges: the rule of TMatrix::MakeValidColRange on the time slots ----
  void MakeValidTSlotRange(int& LowTSlot, int& HighTSlot) const;

  // ---- addresses within one time slot (layer fastest, then column, then row) ----
  // (il - 1) + ((ix - 1) + (iy - 1) * NrOfColumns) * NrOfLayers; -2 when
  // NrOfColumns * NrOfRows * NrOfLayers (in floating point) exceeds 2147483647, else
  // -1 when an index lies outside its extent.
  int Lin3DAddr(int ix, int iy, int il) const;
  // The inverse: false (ix, iy, il unchanged) when LinAddr < 0 or LinAddr >=
  // NrOfColumns * NrOfRows * NrOfLayers; else il = LinAddr mod NrOfLayers + 1,
  // ix = (LinAddr div NrOfLayers) mod NrOfColumns + 1, iy = (LinAddr div NrOfLayers)
  // div NrOfColumns + 1, true.
  bool ConvertLinTo3DAddr(int LinAddr, int& ix, int& iy, int& il) const;

  // ---- filling ----
  // Every cell; OnChange.
  void Fill(double value);
  // Cells (i, i, i, i), i = 1..the smallest extent; OnChange.
  void FillDiag(double value);
  // Layer Layer of every row, column and time slot; a layer outside 1..NrOfLayers does
  // nothing; no OnChange.
  void FillLayer(int Layer, double value);

  // ---- block statistics: every (low, high) pair passes through its MakeValid...
  // operation ((0, 0) = the whole extent). Sums are doubles, one rounding per step,
  // visiting columns outermost, then rows, layers, time slots innermost. ----
  double Sum(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
             int HighTimeSlot) const;
  // Mean = S1 / n; Variance = (S2 - S1 * S1 / n) / (n - 1) for n >= 3 (a slightly
  // negative result stays), exactly 1.0 for n = 1 and 2. Progress as MinMax.
  void MeanVar(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
               int HighTimeSlot, double& Mean, double& Variance) const;
  // From uc_MaxReal and -uc_MaxReal: the minimum takes every cell that is not >= it (a
  // smaller or not comparable one), the maximum every larger one. Progress: over the P
  // (column, row) pairs of the block, each pair whose running count is a multiple of
  // P div 100 + 1 adds 1 to ProcStat and calls MathFeedBackProc with it when assigned.
  void MinMax(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
              int HighTimeSlot, double& Minimum, double& Maximum) const;
  // The value of 0-based rank round(n * prob / 100) (at most n - 1; prob in percent,
  // limited to 0..100, NaN as 0) among the n cells of the block in ascending order,
  // selected by QuickSelect without interpolation. Out of memory (also a block of more
  // than 2^31 - 1 cells): ENUVMatrixError "Component "Name": not enough memory on heap".
  double Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                    int LowTimeSlot, int HighTimeSlot) const;
  // SampleSize > 0: reseeds the platform's generator from the clock, draws SampleSize
  // cells with replacement (for each a column, a row, a layer and a time slot,
  // uniformly from the block's) and selects rank round(SampleSize * prob / 100) (at
  // most SampleSize - 1) among them. SampleSize <= 0: the form above.
  double Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                    int LowTimeSlot, int HighTimeSlot, int SampleSize) const;
  // The cell nearest to Value (smallest |x - Value|), the first met winning ties
  // (columns outermost, time slots innermost); all four 0 when no distance is below
  // uc_MaxDouble.
  void Find(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
            int HighTimeSlot, double Value, int& ColIx, int& RowIx, int& LayerIx, int& TimeSlotIx) const;
  // 64 hex digits: eight CRC-32 registers, register k fed byte k (memory order) of
  // every cell, visiting columns outermost, then rows, layers, time slots innermost
  // (not the storage order).
  std::string CRCofData() const;

  // ---- copying ----
  // Each source pair made valid against MatSource's extents as the MakeValid...
  // operations do; source cell (x, y, z, t) goes to (DestCol + x - SrcLowCol, DestRow +
  // y - SrcLowRow, DestLayer + z - SrcLowLayer, DestTSlot + t - SrcLowTSlot) through
  // the element setter (targets outside are dropped); OnChange at the end. Copying an
  // array into itself reads the values as they were before. Null source: nothing.
  void CopyFrom(const TMat4D* MatSource, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow,
                int SrcLowLayer, int SrcHighLayer, int SrcLowTSlot, int SrcHighTSlot, int DestCol, int DestRow,
                int DestLayer, int DestTSlot);
  // The block LowCol..HighCol x LowRow..HighRow x LowLay..HighLay (through the
  // MakeValid... operations) of time slot TimeSlot: DestMat is resized to the block and
  // receives it with (1, 1, 1) at the block's low corner. A TimeSlot outside
  // 1..NrOfTimeSlots raises ENUVMatrixError "Component "Name": specified time slot
  // beyond data range". Null DestMat: nothing.
  void CopyTimeSlotToMat3D(TMat3D* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLay,
                           int HighLay, int TimeSlot) const;
  // TimeSlot checked as above; the source ranges pass through this array's
  // MakeValidColRange, MakeValidRowRange and MakeValidLayerRange; source cell (c, r, l),
  // read through SrcMat's getter, goes to (DestCol + c - SrcLowCol, DestRow + r -
  // SrcLowRow, DestLayer + l - SrcLowLay, TimeSlot) when inside this array, else it is
  // skipped. No OnChange. Null SrcMat: nothing.
  void CopyMat3DToTimeSlot(const TMat3D* SrcMat, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow,
                           int SrcLowLay, int SrcHighLay, int TimeSlot, int DestCol, int DestRow, int DestLayer);
  // Columns and rows through MakeValidColRange and MakeValidRowRange; a Layer outside
  // 1..NrOfLayers raises "specified layer beyond data range", then a TimeSlot outside
  // raises "specified time slot beyond data range" (ENUVMatrixError, component form).
  // DestMat is resized to the block and receives it through its element setter.
  // Null DestMat: nothing.
  void CopyLayerToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int Layer,
                         int TimeSlot) const;
  // The layer, then the time slot, checked as above; the source column and row ranges
  // pass through this array's MakeValidColRange and MakeValidRowRange; cell (c, r) of
  // SrcMat goes to (LayLowCol + c - SrcLowCol, LayLowRow + r - SrcLowRow, Layer,
  // TimeSlot) when inside, else it is skipped. No OnChange. Null SrcMat: nothing.
  void CopyMatrixToLayer(const TMatrix* SrcMat, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow,
                         int Layer, int TimeSlot, int LayLowCol, int LayLowRow);

  // ---- reductions over layers and time slots into a TMatrix: every pair through its
  // MakeValid... operation; DestMat is resized to the block's columns x rows (OnChange
  // when its size changes) and cell (c, r) of the block goes to (c - LowCol + 1,
  // r - LowRow + 1) through its element setter. Each reduces the N = layers x time
  // slots values of one (column, row), layers outer and time slots inner. Progress as
  // MinMax. Null DestMat: nothing. ----
  // DestMat is first filled with 0.0; each value is added into the destination cell
  // through its accessors, then the cell is divided by N (through them too).
  void MeanOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                            int HighLayer, int LowTimeSlot, int HighTimeSlot) const;
  // The largest value, starting from -uc_MaxReal (a value is taken when larger).
  void MaximumOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                               int HighLayer, int LowTimeSlot, int HighTimeSlot) const;
  // The smallest value, starting from uc_MaxReal (a value is taken when smaller).
  void MinimumOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                               int HighLayer, int LowTimeSlot, int HighTimeSlot) const;
  // sqrt(max(0, S2 / N - (S1 / N)^2)): the population standard deviation.
  void StdDevOfLayersToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                              int HighLayer, int LowTimeSlot, int HighTimeSlot) const;

  // ---- rearranging (each raises OnChange once) ----
  // Index i <-> index extent + 1 - i of one dimension while i is below its partner.
  void MirrorColumns();
  void MirrorRows();
  void MirrorLayers();
  void MirrorTimeSlots();
  // Every pair through its MakeValid... operation; the array is replaced by that
  // block: cell (x, y, z, t) of the block becomes (x - LowCol + 1, ...).
  void Cut(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeslot,
           int HighTimeslot);
  // Per dimension with extent n, divisor D and offset O (a divisor below 1 counts as
  // 1, an offset below 0 as 0): O := O mod D, new extent (n - O - 1) div D + 1, new
  // cell i starting at source index O + D (i - 1) + 1. Without Average a new cell is
  // the source cell at its start indices (0.0 when one of them lies beyond its
  // extent); with Average it is the sum of the source cells of the Dx Dy Dz Dt block
  // from the start indices that lie within the extents (summed in the canonical order)
  // divided by Dx Dy Dz Dt, the full block size also for blocks cut off at the far
  // edge. Out of memory: "not enough memory on heap", the array unchanged.
  void Resample(int XDiv, int XOffset, int YDiv, int YOffset, int ZDiv, int ZOffset, int TDiv, int TOffset,
                bool Average);

  // ---- binary file (layout and exceptions above) ----
  // Slot selection of SaveBinary and AppendToBinaryFile: a TSlotStart above
  // NrOfTimeSlots raises ENUVMatrixError "Component "Name": specified time slot beyond
  // data range"; TSlotStart <= 0 or TSlotEnd <= 0 selects all slots; otherwise
  // TSlotStart..min(TSlotEnd, NrOfTimeSlots) (none when that is reversed). Progress:
  // with T values transferred and step = max(1, T div 100), after each value whose
  // running count c is a multiple of step, PercDone(this, round(100 c / T)).
  //
  // Creates (or overwrites) FName with the header and the selected slots.
  void SaveBinary(const std::string& FName, int TSlotStart, int TSlotEnd);
  // Reads the slots selected by the same rules against the number of slots in the
  // file (a selection without slots raises "specified time slot beyond data range");
  // the array takes the file's columns, rows and layers and the selected slots
  // (OnChange when its size changes) and the file's identifier. The file is checked to
  // hold the selected values before anything is allocated or changed.
  void LoadBinary(const std::string& FName, int TSlotStart, int TSlotEnd);
  // Reads only the header: the four counts and the identifier; true when the number
  // of layers and the number of time slots are both > 0.
  bool ReadBinaryHeader(const std::string& FName, int& NrColumns, int& NrRows, int& NrLayers, int& NrTimeSlots,
                        std::string& DataID) const;
  // Appends the selected slots to an existing file: its columns, rows and layers must
  // equal this array's (else ENUVMatrixError "Component "Name": X,Y,Z of matrices do
  // not match"); the header's slot count grows by the appended slots (the rest of the
  // header block stays as it was) and the values continue right after the last stored
  // one, ending with a full block. A slot count beyond 2147483647 raises
  // ENUVMatrixError "Component "Name": too many time slots for one file"; a file
  // shorter than its header claims raises EStreamError before anything is written.
  void AppendToBinaryFile(const std::string& FName, int TSlotStart, int TSlotEnd);

  // ---- interchange text (see above): the members of TMatXmlFileMembers (MatXml.h) ----

 protected:
  // A TMat4D destination receives Dest->Assign(this); others: the platform's refusal.
  void AssignTo(TPersistent* Dest) const override;

 private:
  size_t Index(int Nx, int Ny, int Nz, int Nt) const {
    return ((static_cast<size_t>(Nt - 1) * static_cast<size_t>(FNumZ) + static_cast<size_t>(Nz - 1)) *
                static_cast<size_t>(FNumY) +
            static_cast<size_t>(Ny - 1)) *
               static_cast<size_t>(FNumX) +
           static_cast<size_t>(Nx - 1);
  }
  bool Inside(int Nx, int Ny, int Nz, int Nt) const {
    return Nx >= 1 && Nx <= FNumX && Ny >= 1 && Ny <= FNumY && Nz >= 1 && Nz <= FNumZ && Nt >= 1 && Nt <= FNumT;
  }
  double GetVal(int Nx, int Ny, int Nz, int Nt) const { return Inside(Nx, Ny, Nz, Nt) ? Mat[Index(Nx, Ny, Nz, Nt)] : 0.0; }
  void SetVal(int Nx, int Ny, int Nz, int Nt, double Value) {
    if (Inside(Nx, Ny, Nz, Nt)) Mat[Index(Nx, Ny, Nz, Nt)] = Value;
  }
  // Cells per time slot and per layer.
  size_t SlotCells() const { return static_cast<size_t>(FNumX) * FNumY * FNumZ; }
  std::vector<double> NewStore(int Nc, int Nr, int Nl, int Nt) const;
  void TakeStore(int Nc, int Nr, int Nl, int Nt, std::vector<double>&& Store);
  void CheckTimeSlot(int TimeSlot) const;
  // The slots a save or append takes (see SaveBinary); First > Last when none.
  void SelectSlots(int NSlots, int TSlotStart, int TSlotEnd, int& First, int& Last) const;
  // Writes the values of slots First..Last through the block buffer Buffer whose first
  // Filled entries are already taken, ending with a full block; progress over them.
  void WriteSlots(TFileStream& F, int First, int Last, std::vector<double>& Buffer, size_t Filled);
  // Calls PercDone after the Count-th of Total values when due (see SaveBinary).
  void FileProgress(uint64_t Done, uint64_t Count, uint64_t Total);
  // Validates the block of a reduction and resizes DestMat to its columns x rows.
  void ReductionBlock(TMatrix* DestMat, int& LowCol, int& HighCol, int& LowRow, int& HighRow, int& LowLayer,
                      int& HighLayer, int& LowTimeSlot, int& HighTimeSlot) const;
  // A reduction over the layers and time slots of the block into DestMat (after the
  // null check and ReductionBlock): per (column, row) the accumulator starts at Init(),
  // takes every value through Step and stores Value(accumulator, layers * slots).
  template <class TAcc, class TInit, class TStep, class TValue>
  void ReduceLayers(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                    int LowTimeSlot, int HighTimeSlot, TInit&& Init, TStep&& Step, TValue&& Value) const;
  // MaximumOfLayersToMatrix (Largest) and MinimumOfLayersToMatrix.
  template <bool Largest>
  void ExtremeOfLayers(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                       int HighLayer, int LowTimeSlot, int HighTimeSlot) const;
  friend class TMatXmlFileMembers<TMat4D, 4>;
  bool TakeXmlContent(TMatXmlContent& Content);
  void WriteXml(const std::function<void(const std::string&)>& Sink, bool CreateHeader,
                const std::string& DataID) const;

  int FNumT = 1;
  TOnPercentDoneEvent FOnPercentDone;
};

}  // namespace nuv
