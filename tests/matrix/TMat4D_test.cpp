// TMat4D: size rules, Assign, addresses, fills, statistics with progress, copies
// between 4-D, 3-D arrays and matrices, reductions, mirrors, Cut, Resample, the binary
// block file (byte layout, slot selection, partial loads, appends, progress, truncated
// and lying files, exchange with TMatrix) and the interchange text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "matrix/ArrayTestUtil.h"
#include "nuv/Nuv_matrix.h"
#include "platform/TempDir.h"

namespace nuv {
namespace {

using nuvtest::EventCounter;
using nuvtest::ProgressRecorder;
using nuvtest::ReadBytes;
using nuvtest::TempDir;
using nuvtest::WriteBytes;

// Cell (x, y, z, t) := 1000 x + 100 y + 10 z + t.
double Code(int x, int y, int z, int t) { return 1000.0 * x + 100.0 * y + 10.0 * z + t; }

// Resizes before writing so every cell of the new extent receives its code. With these counts the
// codes stay unique: Code(2,3,1,2) = 2312. Tests rely on this call raising exactly one change
// event when the size changes, because the SetElem writes raise none.
void FillCoded(TMat4D& A, int Nc, int Nr, int Nl, int Nt) {
  A.Resize(Nc, Nr, Nl, Nt);
  for (int x = 1; x <= Nc; ++x)
    for (int y = 1; y <= Nr; ++y)
      for (int z = 1; z <= Nl; ++z)
        for (int t = 1; t <= Nt; ++t) A.SetElem(x, y, z, t, Code(x, y, z, t));
}

// Returns the message of the first Exception the action throws. Other exception types pass through
// to the test. The fixed string makes an EXPECT_EQ failure readable when nothing is thrown.
template <class F>
std::string ThrownMessage(F&& Action) {
  try {
    Action();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "<nothing thrown>";
}

// memcpy reads the 4 bytes at any offset without an alignment requirement and interprets them in
// host byte order.
int32_t Int32At(const std::string& Bytes, size_t Offset) {
  int32_t V;
  std::memcpy(&V, Bytes.data() + Offset, 4);
  return V;
}

// Same as Int32At for an 8-byte double at any offset.
double DoubleAt(const std::string& Bytes, size_t Offset) {
  double V;
  std::memcpy(&V, Bytes.data() + Offset, 8);
  return V;
}

// A header block of the block file, then Values (little-endian doubles), unpadded.
std::string BlockFile(int32_t X, int32_t Y, int32_t Z, int32_t T, const std::string& ID,
                      const std::vector<double>& Values) {
  // The header block is 4096 zero bytes: four int32 counts at bytes 0..15, the identifier's length
  // byte at 16, and its bytes from 17. The ID must fit in one length byte and in the block.
  std::string Bytes(4096, '\0');
  const int32_t Counts[4] = {X, Y, Z, T};
  std::memcpy(Bytes.data(), Counts, 16);
  // The length is stored as a single byte, so only identifiers up to 255 bytes are represented as
  // given.
  Bytes[16] = static_cast<char>(ID.size());
  std::memcpy(Bytes.data() + 17, ID.data(), ID.size());
  // Appends the raw doubles with no padding to a 4096 multiple, so these files can end mid-block.
  // The truncated and lying-file tests depend on that.
  Bytes.append(reinterpret_cast<const char*>(Values.data()), Values.size() * 8);
  return Bytes;
}

// An array that failing operations must leave as it was.
struct Sentinel {
  // A 2x1x3x2 coded array, 12 cells, whose extents, identifier and checksum are captured at
  // construction.
  TMat4D A;
  std::string Crc;
  Sentinel() {
    FillCoded(A, 2, 1, 3, 2);
    A.SetDataID("sentinel");
    // The checksum is taken once here, so ExpectUnchanged detects any change to a value, not only
    // a change of size.
    Crc = A.CRCofData();
  }
  // Context is appended to every expectation, so a failure inside a loop names the case that
  // broke.
  void ExpectUnchanged(const std::string& Context) const {
    EXPECT_EQ(A.NrOfColumns(), 2) << Context;
    EXPECT_EQ(A.NrOfRows(), 1) << Context;
    EXPECT_EQ(A.NrOfLayers(), 3) << Context;
    EXPECT_EQ(A.NrOfTimeSlots(), 2) << Context;
    EXPECT_EQ(A.DataID(), "sentinel") << Context;
    EXPECT_EQ(A.CRCofData(), Crc) << Context;
  }
};

// ---------------------------------------------------------------- container

TEST(TMat4DContainer, CreatedAsOneZeroCell) {
  TMat4D A;
  EXPECT_EQ(A.ClassName(), "TMat4D");
  // Checks the product of the four extents, so any arrangement of a single cell passes.
  EXPECT_EQ(A.NrOfColumns() * A.NrOfRows() * A.NrOfLayers() * A.NrOfTimeSlots(), 1);
  EXPECT_EQ(A.Elem(1, 1, 1, 1), 0.0);
  EXPECT_EQ(A.DataID(), "");
  // MemoryConsumed is in megabytes of 1048576 bytes; one 8-byte cell gives 8/1048576.
  EXPECT_EQ(A.MemoryConsumed(), 8.0 / 1048576);
}

TEST(TMat4DContainer, ResizeRulesEventsAndCanonicalStore) {
  TMat4D A;
  EventCounter Ev;
  A.SetOnChange(Ev.Handler());
  // None of the three resizes raises an event. The first two have a zero or negative extent yet
  // still return true, and the third asks for the current 1x1x1x1.
  EXPECT_TRUE(A.Resize(2, 0, 2, 2));
  EXPECT_TRUE(A.Resize(2, 2, 2, -1));
  EXPECT_TRUE(A.Resize(1, 1, 1, 1));
  EXPECT_EQ(A.NrOfColumns(), 1);
  EXPECT_EQ(Ev.Count, 0);
  FillCoded(A, 3, 2, 2, 2);
  EXPECT_EQ(Ev.Count, 1);
  // Columns fastest, then rows, layers, time slots.
  EXPECT_EQ(A.Data()[0], Code(1, 1, 1, 1));
  // Storage index = (x-1) + 3(y-1) + 6(z-1) + 12(t-1) for this 3x2x2x2 array. So index 1 is column
  // 2, 3 is row 2, 6 is layer 2 and 12 is slot 2.
  EXPECT_EQ(A.Data()[1], Code(2, 1, 1, 1));
  EXPECT_EQ(A.Data()[3], Code(1, 2, 1, 1));
  EXPECT_EQ(A.Data()[6], Code(1, 1, 2, 1));
  EXPECT_EQ(A.Data()[12], Code(1, 1, 1, 2));
  // Values keep their (x,y,z,t) address where it survives. Column 3 and layer 2 are dropped, and
  // the new row 3 and slot 3 read 0.0, as the loop below expects.
  A.Resize(2, 3, 1, 3);
  for (int x = 1; x <= 2; ++x)
    for (int y = 1; y <= 3; ++y)
      for (int t = 1; t <= 3; ++t)
        EXPECT_EQ(A.Elem(x, y, 1, t), (y <= 2 && t <= 2) ? Code(x, y, 1, t) : 0.0) << x << y << t;
  // The setters treat zero and negative counts as 1: slots go from 3 to 1 here, and rows from 3 to
  // 1 below.
  A.SetNrOfTimeSlots(0);
  EXPECT_EQ(A.NrOfTimeSlots(), 1);
  A.SetNrOfLayers(4);
  A.SetNrOfRows(-2);
  A.SetNrOfColumns(5);
  EXPECT_EQ(A.NrOfColumns(), 5);
  EXPECT_EQ(A.NrOfRows(), 1);
  EXPECT_EQ(A.NrOfLayers(), 4);
  // Event tally: FillCoded 1, Resize 2, then one for each of the four setters, since every one of
  // them changes the size.
  EXPECT_EQ(Ev.Count, 6);
  // Reading column 0, outside the array, yields 0.0 rather than raising.
  EXPECT_EQ(A.Elem(0, 1, 1, 1), 0.0);
  A.SetElem(6, 1, 1, 1, 3.0);  // outside: dropped
  // (5,1,4,1) is the far corner after the setters grew columns to 5 and layers to 4.
  A.SetElem(5, 1, 4, 1, 3.0);
  EXPECT_EQ(A.Elem(5, 1, 4, 1), 3.0);
  EXPECT_EQ(Ev.Count, 6);  // element writes raise no event
}

TEST(TMat4DContainer, ImpossibleSizeRaisesAndKeepsTheArray) {
  Sentinel S;
  S.A.SetName("hyper");
  const int Big = std::numeric_limits<int>::max();
  // Four extents of INT_MAX cannot be allocated. The message carries the component name set by
  // SetName, and the sentinel then proves extents, identifier and data were left intact.
  EXPECT_EQ(ThrownMessage([&] { S.A.Resize(Big, Big, Big, Big); }), "Component \"hyper\": not enough memory on heap");
  S.ExpectUnchanged("resize");
}

TEST(TMat4DContainer, MemoryConsumedInMegabytes) {
  TMat4D A;
  A.Resize(1024, 1024, 1, 1);
  // 1024 x 1024 cells x 8 bytes is exactly 8 MB.
  EXPECT_EQ(A.MemoryConsumed(), 8.0);
  A.Resize(3, 5, 7, 11);
  // 3x5x7x11 = 1155 cells x 8 = 9240 bytes. Every factor is exact in binary, so exact comparison
  // is sound.
  EXPECT_EQ(A.MemoryConsumed(), 3.0 / 1048576 * 5 * 7 * 11 * 8);
}

TEST(TMat4DContainer, AssignSharesHandlersWithoutAnEvent) {
  TMat4D Src, Dst;
  FillCoded(Src, 2, 3, 1, 2);
  Src.SetDataID("id");
  EventCounter Ev;
  int Percents = 0;
  Src.SetOnChange(Ev.Handler());
  Src.SetOnPercentDone([&](TObject*, int) { ++Percents; });
  const int Before = Ev.Count;
  // Assign copies size, identifier, data and both handlers without raising OnChange on the
  // destination's newly shared handler.
  Dst.Assign(&Src);
  EXPECT_EQ(Ev.Count, Before);
  EXPECT_EQ(Dst.NrOfRows(), 3);
  EXPECT_EQ(Dst.DataID(), "id");
  EXPECT_EQ(Dst.CRCofData(), Src.CRCofData());
  Dst.Fill(1.0);  // the shared handler
  // The shared change handler now reports Dst as its sender, not Src.
  EXPECT_EQ(Ev.LastSender, &Dst);
  // PercDone forwards to the copied OnPercentDone handler once, even with a null sender argument.
  Dst.PercDone(nullptr, 50);
  EXPECT_EQ(Percents, 1);

  TMatrix M;
  // Assign between TMat4D and TMatrix raises EConvertError in both directions.
  EXPECT_THROW(Dst.Assign(&M), EConvertError);
  EXPECT_THROW(M.Assign(&Dst), EConvertError);
}

TEST(TMat4DContainer, CloneResizesCopiesAndNotifies) {
  TMat4D Src, Dst;
  FillCoded(Src, 2, 2, 2, 2);
  EventCounter Ev;
  Dst.SetOnChange(Ev.Handler());
  Dst.Clone(&Src);
  // Cloning a 2x2x2x2 source into a one-cell array raises two events.
  EXPECT_EQ(Ev.Count, 2);
  EXPECT_EQ(Dst.Elem(2, 2, 2, 2), Code(2, 2, 2, 2));
  // A null source raises no event.
  Dst.Clone(nullptr);
  EXPECT_EQ(Ev.Count, 2);
}

TEST(TMat4DContainer, LinearAddressesWithinATimeSlot) {
  TMat4D A;
  A.Resize(3, 2, 4, 2);
  // Lin3DAddr addresses one time slot as (l-1) + Nl(x-1) + Nl*Nc(y-1). For (3,2,4): 3 + 4*2 + 12*1
  // = 23. The order differs from the storage order seen in Data().
  EXPECT_EQ(A.Lin3DAddr(1, 1, 1), 0);
  EXPECT_EQ(A.Lin3DAddr(1, 1, 2), 1);   // layers fastest
  EXPECT_EQ(A.Lin3DAddr(2, 1, 1), 4);   // then columns
  EXPECT_EQ(A.Lin3DAddr(1, 2, 1), 12);  // then rows
  EXPECT_EQ(A.Lin3DAddr(3, 2, 4), 23);
  // Any index outside its extent yields -1.
  EXPECT_EQ(A.Lin3DAddr(0, 1, 1), -1);
  EXPECT_EQ(A.Lin3DAddr(1, 3, 1), -1);
  EXPECT_EQ(A.Lin3DAddr(1, 1, 5), -1);
  // Every address of one 3x2x4 slot, 0..23, converts back to a triple that maps onto itself.
  for (int Lin = 0; Lin < 24; ++Lin) {
    int x = 0, y = 0, l = 0;
    ASSERT_TRUE(A.ConvertLinTo3DAddr(Lin, x, y, l));
    EXPECT_EQ(A.Lin3DAddr(x, y, l), Lin);
  }
  int x = 7, y = 7, l = 7;
  // Failed conversions return false and leave the outputs untouched, so they still sum to 7+7+7.
  EXPECT_FALSE(A.ConvertLinTo3DAddr(24, x, y, l));
  EXPECT_FALSE(A.ConvertLinTo3DAddr(-1, x, y, l));
  EXPECT_EQ(x + y + l, 21);
}

TEST(TMat4DContainer, FillsAndTheirEvents) {
  TMat4D A;
  A.Resize(2, 3, 4, 5);
  EventCounter Ev;
  A.SetOnChange(Ev.Handler());
  A.Fill(2.0);
  EXPECT_EQ(Ev.Count, 1);
  // FillDiag raises its own event. (2,2,2,2) lies on the diagonal and (2,2,2,1) does not.
  A.FillDiag(-1.0);
  EXPECT_EQ(Ev.Count, 2);
  EXPECT_EQ(A.Elem(2, 2, 2, 2), -1.0);
  EXPECT_EQ(A.Elem(2, 2, 2, 1), 2.0);
  // FillLayer raises no event. Layers 0 and 5 lie outside 1..4 and are ignored.
  A.FillLayer(3, 7.0);
  A.FillLayer(5, 9.0);  // outside: nothing
  A.FillLayer(0, 9.0);
  EXPECT_EQ(Ev.Count, 2);
  int Sevens = 0, Nines = 0;
  for (int k = 0; k < 120; ++k) {
    Sevens += A.Data()[k] == 7.0;
    Nines += A.Data()[k] == 9.0;
  }
  // Layer 3 covers 2 columns x 3 rows x 5 slots = 30 of the 120 cells.
  EXPECT_EQ(Sevens, 2 * 3 * 5);
  EXPECT_EQ(Nines, 0);
  EXPECT_EQ(A.Elem(1, 3, 3, 5), 7.0);
  // Each random fill raises one event, bringing the count to 4.
  A.FillRandomUniform(5.0, 6.0);
  A.FillRandomGauss(0.0, 1.0);
  EXPECT_EQ(Ev.Count, 4);
  // Same size as before, so only the clearing fill raises an event.
  A.ResizeAndClear(2, 3, 4, 5);
  EXPECT_EQ(A.Elem(2, 3, 4, 5), 0.0);
  EXPECT_EQ(Ev.Count, 5);  // Fill's event only
}

// ---------------------------------------------------------------- statistics

TEST(TMat4DStats, SumMeanVarAndTheirRules) {
  TMat4D A;
  A.Resize(2, 2, 2, 2);
  // Data order is columns fastest, so value = 1 + (x-1) + 2(y-1) + 4(z-1) + 8(t-1).
  for (int k = 0; k < 16; ++k) A.Data()[k] = k + 1;  // 1..16 in canonical order
  // Each from/to pair of 0, 0 selects the full extent of that dimension.
  EXPECT_EQ(A.Sum(0, 0, 0, 0, 0, 0, 0, 0), 136.0);
  // Column 2 of slot 2, over all rows and layers, is storage 9, 11, 13, 15, holding 10, 12, 14,
  // 16.
  EXPECT_EQ(A.Sum(2, 2, 0, 0, 0, 0, 2, 2), 10.0 + 12 + 14 + 16);
  double Mean = 0, Var = 0;
  A.MeanVar(0, 0, 0, 0, 0, 0, 0, 0, Mean, Var);
  EXPECT_EQ(Mean, 8.5);
  // Divides by n-1: (1496 - 1156) / 15.
  EXPECT_EQ(Var, (1496.0 - 136.0 * 136.0 / 16) / 15);  // sum of squares 1..16 = 1496
  // Column 1, row 1, layer 1, slots 1 and 2 are storage positions 0 and 8.
  A.MeanVar(1, 1, 1, 1, 1, 1, 1, 2, Mean, Var);  // two values: 1 and 9
  EXPECT_EQ(Mean, 5.0);
  EXPECT_EQ(Var, 1.0);
  // Layers 1..2 and slots 1..2 of the first cell are positions 0, 4, 8 and 12.
  A.MeanVar(1, 1, 1, 1, 1, 2, 1, 2, Mean, Var);  // 1, 5, 9, 13
  EXPECT_EQ(Mean, 7.0);
  EXPECT_DOUBLE_EQ(Var, (1.0 + 25 + 81 + 169 - 28.0 * 28 / 4) / 3);
}

TEST(TMat4DStats, MinMaxAndMeanVarReportProgressPerColumnAndRow) {
  TMat4D A;
  FillCoded(A, 10, 30, 2, 3);
  A.SetElem(7, 8, 2, 3, -5.0);
  double Min = 0, Max = 0, Mean = 0, Var = 0;
  {
    ProgressRecorder Rec;
    A.MinMax(0, 0, 0, 0, 0, 0, 0, 0, Min, Max);
    // MinMax reports progress per column-row pair of the selected block, with a step size derived
    // from the pair count.
    EXPECT_EQ(Rec.Steps(), 75);  // 300 pairs, a step every 300 div 100 + 1 = 4
    EXPECT_EQ(Rec.Reported().size(), 75u);
  }
  EXPECT_EQ(Min, -5.0);
  EXPECT_EQ(Max, Code(10, 30, 2, 3));
  {
    ProgressRecorder Rec;
    A.MeanVar(1, 3, 1, 2, 0, 0, 0, 0, Mean, Var);
    // 3 columns x 2 rows = 6 pairs; with fewer than 100 pairs the step is 1.
    EXPECT_EQ(Rec.Steps(), 6);
  }
  {
    ProgressRecorder Rec;
    A.Sum(0, 0, 0, 0, 0, 0, 0, 0);
    A.Percentile(50, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Rec.Steps(), 0);  // no progress from these
  }
  // A NaN in the first cell visited. The block below is that cell plus slot 2.
  A.SetElem(1, 1, 1, 1, std::nan(""));
  A.MinMax(1, 1, 1, 1, 1, 1, 1, 2, Min, Max);
  EXPECT_EQ(Min, Code(1, 1, 1, 2));  // the NaN was taken, then replaced
  EXPECT_EQ(Max, Code(1, 1, 1, 2));
}

TEST(TMat4DStats, PercentileAndSampledPercentile) {
  TMat4D A;
  A.Resize(2, 2, 3, 2);
  // 5 and 24 share no factor, so (5k mod 24) + 1 visits each of 1..24 exactly once.
  for (int k = 0; k < 24; ++k) A.Data()[k] = static_cast<double>((k * 5) % 24 + 1);  // 1..24 scrambled
  struct Case {
    double prob, expected;
  };
  // Probabilities below 0 or above 100 give the same results as 0 and 100.
  const Case Cases[] = {{0, 1}, {50, 13}, {70, 18}, {100, 24}, {-1, 1}, {1000, 24}};
  for (const Case& c : Cases) EXPECT_EQ(A.Percentile(c.prob, 0, 0, 0, 0, 0, 0, 0, 0), c.expected) << c.prob;

  FillCoded(A, 4, 4, 3, 3);
  // The block is columns 2..3, rows 1..2, layer 3 and slots 1..2, whose largest code is 3232.
  EXPECT_EQ(A.Percentile(100, 2, 3, 1, 2, 3, 3, 1, 2), Code(3, 2, 3, 2));
  // Samples come from the block only.
  EXPECT_EQ(A.Percentile(100, 2, 3, 1, 2, 3, 3, 1, 2, 3000), Code(3, 2, 3, 2));
  EXPECT_EQ(A.Percentile(0, 2, 3, 1, 2, 3, 3, 1, 2, 3000), Code(2, 1, 3, 1));
}

TEST(TMat4DStats, FindScansColumnsOutermostAndTimeSlotsInnermost) {
  TMat4D A;
  FillCoded(A, 3, 3, 3, 3);
  int c = -1, r = -1, l = -1, t = -1;
  // Find returns the cell whose value is nearest the target; 2222.2 is nearest 2222.
  A.Find(0, 0, 0, 0, 0, 0, 0, 0, 2222.2, c, r, l, t);
  EXPECT_EQ(Code(c, r, l, t), 2222.0);
  A.SetElem(1, 3, 1, 2, -50.0);
  A.SetElem(1, 3, 2, 1, -50.0);
  A.SetElem(2, 1, 1, 1, -50.0);
  // Three cells tie at distance 1 from -49. (1,3,1,2) wins because column 1 comes first and,
  // within it, layer 1 precedes layer 2. Slot-first order would give (1,3,2,1), and row-first
  // order (2,1,1,1).
  A.Find(0, 0, 0, 0, 0, 0, 0, 0, -49.0, c, r, l, t);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(t, 2);
  // Restricted to columns 2..3, the only tied cell left is (2,1,1,1).
  A.Find(2, 3, 0, 0, 0, 0, 0, 0, -49.0, c, r, l, t);
  EXPECT_EQ(c, 2);
  A.Find(0, 0, 0, 0, 0, 0, 0, 0, std::nan(""), c, r, l, t);
  // With a NaN target the test requires the four outputs to sum to 0.
  EXPECT_EQ(c + r + l + t, 0);
}

TEST(TMat4DStats, CheckSumVisitsColumnsRowsLayersTimeSlots) {
  TMat4D A;
  FillCoded(A, 2, 2, 2, 2);
  TMatrix InOrder, Canonical;
  InOrder.Resize(16, 1);
  Canonical.Resize(16, 1);
  int k = 1;
  for (int x = 1; x <= 2; ++x)
    for (int y = 1; y <= 2; ++y)
      for (int z = 1; z <= 2; ++z)
        for (int t = 1; t <= 2; ++t) InOrder.SetElem(k++, 1, A.Elem(x, y, z, t));
  // The same values in storage order give a different checksum, so the checksum depends on
  // visiting order and not only on the set of values.
  for (int j = 0; j < 16; ++j) Canonical.SetElem(j + 1, 1, A.Data()[j]);
  EXPECT_EQ(A.CRCofData(), InOrder.CRCofData());
  EXPECT_NE(A.CRCofData(), Canonical.CRCofData());
}

// ---------------------------------------------------------------- copying

TEST(TMat4DCopy, CopyFromAnotherArrayAndFromItself) {
  TMat4D Src, A;
  FillCoded(Src, 3, 3, 2, 2);
  A.Resize(3, 3, 2, 2);
  EventCounter Ev;
  A.SetOnChange(Ev.Handler());
  // Columns 2..3 (a reversed pair), row 1, all layers, slot 2 to (3, 3, 1, 1): column 3
  // of the source lands outside.
  A.CopyFrom(&Src, 3, 2, 1, 1, 0, 0, 2, 2, 3, 3, 1, 1);
  EXPECT_EQ(Ev.Count, 1);
  EXPECT_EQ(A.Elem(3, 3, 1, 1), Code(2, 1, 1, 2));
  EXPECT_EQ(A.Elem(3, 3, 2, 1), Code(2, 1, 2, 2));
  // The target started as zeros, so the sum shows nothing else was written.
  EXPECT_EQ(A.Sum(0, 0, 0, 0, 0, 0, 0, 0), Code(2, 1, 1, 2) + Code(2, 1, 2, 2));
  // Overlapping copy within one array: every target gets the value from before.
  A.Clone(&Src);
  // Columns 1..2 shift right by one within the same array. Column 3 must receive the old column 2,
  // not the value just copied into column 2.
  A.CopyFrom(&A, 1, 2, 0, 0, 0, 0, 0, 0, 2, 1, 1, 1);
  for (int x = 2; x <= 3; ++x) EXPECT_EQ(A.Elem(x, 2, 2, 2), Code(x - 1, 2, 2, 2));
  EXPECT_EQ(A.Elem(1, 2, 2, 2), Code(1, 2, 2, 2));
  // A null source is accepted without raising.
  A.CopyFrom(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1);
}

TEST(TMat4DCopy, TimeSlotToAndFromA3DArray) {
  TMat4D A;
  A.SetName("a4");
  FillCoded(A, 4, 3, 3, 2);
  TMat3D T;
  // Columns 2..3, all rows, the reversed layers 3, 2 of slot 2. The target is resized to 2x3x2 and
  // T(1,1,1) holds A(2,1,2,2).
  A.CopyTimeSlotToMat3D(&T, 2, 3, 0, 0, 3, 2, 2);
  ASSERT_EQ(T.NrOfColumns(), 2);
  ASSERT_EQ(T.NrOfRows(), 3);
  ASSERT_EQ(T.NrOfLayers(), 2);
  EXPECT_EQ(T.Elem(1, 1, 1), Code(2, 1, 2, 2));
  EXPECT_EQ(T.Elem(2, 3, 2), Code(3, 3, 3, 2));
  // Slots 0 and 3 both fall outside 1..2 of this array.
  for (int Slot : {0, 3})
    EXPECT_EQ(ThrownMessage([&] { A.CopyTimeSlotToMat3D(&T, 0, 0, 0, 0, 0, 0, Slot); }),
              "Component \"a4\": specified time slot beyond data range");

  TMat3D Src;
  Src.Resize(2, 2, 2);
  for (int x = 1; x <= 2; ++x)
    for (int y = 1; y <= 2; ++y)
      for (int z = 1; z <= 2; ++z) Src.SetElem(x, y, z, -(100.0 * x + 10 * y + z));
  EventCounter Ev;
  A.SetOnChange(Ev.Handler());
  // Source ranges through this array's extents: columns 1..4 (Src reads 0 beyond 2),
  // rows 1..3, layer 2; to (3, 1, 3) of slot 1: columns 1 and 2 of the range fit.
  A.CopyMat3DToTimeSlot(&Src, 0, 0, 0, 0, 2, 2, 1, 3, 1, 3);
  // Writing a 3-D array into a time slot raises no change event on this array.
  EXPECT_EQ(Ev.Count, 0);
  // Source (1,1,2) lands at (3,1,3) of slot 1: -(100 + 10 + 2). Source (2,2,2) lands at (4,2,3) as
  // -222.
  EXPECT_EQ(A.Elem(3, 1, 3, 1), -112.0);
  EXPECT_EQ(A.Elem(4, 2, 3, 1), -222.0);
  EXPECT_EQ(A.Elem(3, 3, 3, 1), 0.0);  // source row 3 lies outside Src
  EXPECT_EQ(A.Elem(2, 1, 3, 1), Code(2, 1, 3, 1));
  EXPECT_EQ(A.Elem(3, 1, 3, 2), Code(3, 1, 3, 2));
  EXPECT_EQ(ThrownMessage([&] { A.CopyMat3DToTimeSlot(&Src, 0, 0, 0, 0, 0, 0, 9, 1, 1, 1); }),
            "Component \"a4\": specified time slot beyond data range");
}

TEST(TMat4DCopy, LayersToAndFromMatrices) {
  TMat4D A;
  A.SetName("a4");
  FillCoded(A, 3, 4, 2, 2);
  TMatrix M;
  EventCounter Ev;
  M.SetOnChange(Ev.Handler());
  // Rows 2..3 of layer 2, slot 1 go to a 3x2 matrix, with M(1,1) = A(1,2,2,1).
  A.CopyLayerToMatrix(&M, 0, 0, 2, 3, 2, 1);
  ASSERT_EQ(M.NrOfColumns(), 3);
  ASSERT_EQ(M.NrOfRows(), 2);
  EXPECT_EQ(M.Elem(1, 1), Code(1, 2, 2, 1));
  EXPECT_EQ(M.Elem(3, 2), Code(3, 3, 2, 1));
  // Besides one event for each of the six cells written through the matrix, one more event is
  // expected.
  EXPECT_EQ(Ev.Count, 1 + 6);
  // The layer is checked first, then the time slot.
  EXPECT_EQ(ThrownMessage([&] { A.CopyLayerToMatrix(&M, 0, 0, 0, 0, 3, 3); }),
            "Component \"a4\": specified layer beyond data range");
  // Layer 1 is valid here, so the slot check is what fails.
  EXPECT_EQ(ThrownMessage([&] { A.CopyLayerToMatrix(&M, 0, 0, 0, 0, 1, 3); }),
            "Component \"a4\": specified time slot beyond data range");
  EXPECT_EQ(ThrownMessage([&] { A.CopyMatrixToLayer(&M, 0, 0, 0, 0, 0, 0, 1, 1); }),
            "Component \"a4\": specified layer beyond data range");
  EXPECT_EQ(ThrownMessage([&] { A.CopyMatrixToLayer(&M, 0, 0, 0, 0, 1, 0, 1, 1); }),
            "Component \"a4\": specified time slot beyond data range");

  TMatrix S;
  S.Resize(5, 5);
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 5; ++r) S.SetElem(c, r, -(10.0 * c + r));
  EventCounter Ev4;
  A.SetOnChange(Ev4.Handler());
  // Source columns 2..9 -> 2..3 (this array's extent), rows 1..4, to (2, 2) of layer 1,
  // slot 2: source row 4 lands outside.
  A.CopyMatrixToLayer(&S, 2, 9, 1, 4, 1, 2, 2, 2);
  // Copying a matrix into a layer raises no event on this array.
  EXPECT_EQ(Ev4.Count, 0);
  // Dest (2,2) receives S(2,1) = -21, and dest (3,4) receives S(3,3) = -33.
  EXPECT_EQ(A.Elem(2, 2, 1, 2), -21.0);
  EXPECT_EQ(A.Elem(3, 4, 1, 2), -33.0);
  EXPECT_EQ(A.Elem(1, 2, 1, 2), Code(1, 2, 1, 2));
  EXPECT_EQ(A.Elem(2, 1, 1, 2), Code(2, 1, 1, 2));
  EXPECT_EQ(A.Elem(2, 2, 2, 2), Code(2, 2, 2, 2));
}

// ---------------------------------------------------------------- reductions

TEST(TMat4DReduce, MeanMaximumMinimumStdDevOverLayersAndTimeSlots) {
  TMat4D A;
  A.Resize(2, 1, 2, 2);
  // (1, 1): 1, 2, 3, 6; (2, 1): -4, 4, 0, 8 (layer outer, slot inner).
  const double V[2][4] = {{1, 2, 3, 6}, {-4, 4, 0, 8}};
  for (int x = 1; x <= 2; ++x)
    for (int z = 1; z <= 2; ++z)
      for (int t = 1; t <= 2; ++t) A.SetElem(x, 1, z, t, V[x - 1][(z - 1) * 2 + (t - 1)]);
  TMatrix M;
  A.MeanOfLayersToMatrix(&M, 0, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(M.NrOfColumns(), 2);
  ASSERT_EQ(M.NrOfRows(), 1);
  EXPECT_EQ(M.Elem(1, 1), 3.0);
  EXPECT_EQ(M.Elem(2, 1), 2.0);
  A.MaximumOfLayersToMatrix(&M, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(M.Elem(1, 1), 6.0);
  EXPECT_EQ(M.Elem(2, 1), 8.0);
  A.MinimumOfLayersToMatrix(&M, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(M.Elem(1, 1), 1.0);
  EXPECT_EQ(M.Elem(2, 1), -4.0);
  A.StdDevOfLayersToMatrix(&M, 0, 0, 0, 0, 0, 0, 0, 0);
  // Divides by n, not n-1: 50/4 - 3*3 = 3.5.
  EXPECT_EQ(M.Elem(1, 1), std::sqrt(50.0 / 4 - 9));  // population: sqrt(3.5)
  EXPECT_EQ(M.Elem(2, 1), std::sqrt(96.0 / 4 - 4));  // sqrt(20)
  // A sub-block: column 2, layer 2 only: values 0 and 8.
  A.MeanOfLayersToMatrix(&M, 2, 2, 0, 0, 2, 2, 0, 0);
  ASSERT_EQ(M.NrOfColumns(), 1);
  // Column 2, layer 2 holds 0 and 8: mean 4, and population deviation sqrt(64/2 - 16) = 4.
  EXPECT_EQ(M.Elem(1, 1), 4.0);
  A.StdDevOfLayersToMatrix(&M, 2, 2, 0, 0, 2, 2, 0, 0);
  EXPECT_EQ(M.Elem(1, 1), 4.0);
  // Constant values: never the root of a negative rounding residue.
  A.Fill(0.1);
  A.StdDevOfLayersToMatrix(&M, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_GE(M.Elem(1, 1), 0.0);
  EXPECT_FALSE(std::isnan(M.Elem(1, 1)));
  // A null target matrix is accepted without raising.
  A.MeanOfLayersToMatrix(nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
}

TEST(TMat4DReduce, MeanAddsThroughTheAccessorsAndReportsProgress) {
  TMat4D A;
  FillCoded(A, 3, 2, 2, 3);
  TMatrix Quiet, Loud;
  // Quiet has no handler, so its result can be compared with Loud's to show that the event traffic
  // does not change the values.
  A.MeanOfLayersToMatrix(&Quiet, 0, 0, 0, 0, 0, 0, 0, 0);
  EventCounter Ev;
  Loud.SetOnChange(Ev.Handler());
  {
    ProgressRecorder Rec;
    A.MeanOfLayersToMatrix(&Loud, 0, 0, 0, 0, 0, 0, 0, 0);
    // One progress step per column-row pair: 3 x 2.
    EXPECT_EQ(Rec.Steps(), 6);
  }
  // Resize, Fill, then per cell 6 additions and the division.
  EXPECT_EQ(Ev.Count, 1 + 1 + 6 * (6 + 1));
  EXPECT_EQ(Loud.CRCofData(), Quiet.CRCofData());
  // Layers 1..2 and slots 1..3 give 6 cells of 3200, layer tens 3*(10+20) = 90 and slot units
  // 2*(1+2+3) = 12.
  EXPECT_EQ(Quiet.Elem(3, 2), (6 * Code(3, 2, 0, 0) + 3 * 30 + 2 * 6) / 6);
  for (auto Reduce : {&TMat4D::MaximumOfLayersToMatrix, &TMat4D::MinimumOfLayersToMatrix,
                      &TMat4D::StdDevOfLayersToMatrix}) {
    ProgressRecorder Rec;
    (A.*Reduce)(&Quiet, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Rec.Steps(), 6);
  }
}

TEST(TMat4DReduce, WideBlocksGiveEveryPairItsOwnOrderOfSums) {
  // More than 64 columns and a block away from the corners; the values are not exact
  // in binary, so every sum must be formed in the pair's own order (layers outer, time
  // slots inner) to match the one-value-at-a-time reference below.
  TMat4D A;
  A.Resize(70, 4, 3, 3);
  for (int x = 1; x <= 70; ++x)
    for (int y = 1; y <= 4; ++y)
      for (int z = 1; z <= 3; ++z)
        for (int t = 1; t <= 3; ++t) A.SetElem(x, y, z, t, 0.1 * x - 0.7 * y + 1.3 * z * z - 0.9 * t + 1e-3 * x * t);
  TMatrix Mean, Loud, Max, Min, Sd;
  EventCounter Ev;
  Loud.SetOnChange(Ev.Handler());
  A.MeanOfLayersToMatrix(&Mean, 3, 70, 2, 4, 2, 3, 1, 3);
  A.MeanOfLayersToMatrix(&Loud, 3, 70, 2, 4, 2, 3, 1, 3);
  A.MaximumOfLayersToMatrix(&Max, 3, 70, 2, 4, 2, 3, 1, 3);
  A.MinimumOfLayersToMatrix(&Min, 3, 70, 2, 4, 2, 3, 1, 3);
  A.StdDevOfLayersToMatrix(&Sd, 3, 70, 2, 4, 2, 3, 1, 3);
  // Columns 3..70 give 68 result columns and rows 2..4 give 3. Result (c, r) is source (c+2, r+1).
  ASSERT_EQ(Mean.NrOfColumns(), 68);
  ASSERT_EQ(Mean.NrOfRows(), 3);
  EXPECT_EQ(Loud.CRCofData(), Mean.CRCofData());
  for (int x = 3; x <= 70; ++x)
    for (int y = 2; y <= 4; ++y) {
      double S1 = 0.0, S2 = 0.0, Hi = -1e300, Lo = 1e300;
      for (int z = 2; z <= 3; ++z)
        for (int t = 1; t <= 3; ++t) {
          const double v = A.Elem(x, y, z, t);
          S1 += v;
          S2 += v * v;
          Hi = std::max(Hi, v);
          Lo = std::min(Lo, v);
        }
      const int c = x - 2, r = y - 1;
      // Exact equality holds only if the sums are formed in the same order as the reference loop
      // above.
      ASSERT_EQ(Mean.Elem(c, r), S1 / 6) << x << " " << y;
      ASSERT_EQ(Max.Elem(c, r), Hi);
      ASSERT_EQ(Min.Elem(c, r), Lo);
      // The reference clamps a negative rounding residue at 0 before the root, as the deviation
      // reduction must.
      ASSERT_EQ(Sd.Elem(c, r), std::sqrt(std::max(0.0, S2 / 6 - (S1 / 6) * (S1 / 6))));
    }
}

// ---------------------------------------------------------------- rearranging

TEST(TMat4DRearrange, MirrorsReverseOneDimensionEach) {
  TMat4D A;
  FillCoded(A, 3, 4, 2, 5);
  EventCounter Ev;
  A.SetOnChange(Ev.Handler());
  A.MirrorColumns();
  // With 3 columns, 1 and 3 swap and column 2 stays.
  EXPECT_EQ(A.Elem(1, 2, 1, 3), Code(3, 2, 1, 3));
  EXPECT_EQ(A.Elem(2, 2, 1, 3), Code(2, 2, 1, 3));
  A.MirrorColumns();
  A.MirrorRows();
  // With 4 rows, 1 swaps with 4 and 2 with 3.
  EXPECT_EQ(A.Elem(1, 1, 2, 5), Code(1, 4, 2, 5));
  EXPECT_EQ(A.Elem(3, 2, 2, 5), Code(3, 3, 2, 5));
  A.MirrorRows();
  A.MirrorLayers();
  EXPECT_EQ(A.Elem(2, 3, 1, 4), Code(2, 3, 2, 4));
  A.MirrorLayers();
  A.MirrorTimeSlots();
  // With 5 slots, 1 swaps with 5, 2 with 4, and 3 stays.
  EXPECT_EQ(A.Elem(2, 3, 1, 1), Code(2, 3, 1, 5));
  EXPECT_EQ(A.Elem(2, 3, 1, 3), Code(2, 3, 1, 3));
  EXPECT_EQ(A.Elem(2, 3, 1, 4), Code(2, 3, 1, 2));
  // Seven mirror calls, seven events.
  EXPECT_EQ(Ev.Count, 7);
}

TEST(TMat4DRearrange, CutKeepsTheBlock) {
  TMat4D A;
  FillCoded(A, 5, 4, 3, 6);
  EventCounter Ev;
  A.SetOnChange(Ev.Handler());
  // Columns 4, 2 act as 2..4. Rows stay whole, layer 3 is kept alone, and slots 2..99 are clipped
  // to 2..6, giving a 3x4x1x5 array.
  A.Cut(4, 2, 0, 0, 3, 3, 2, 99);
  EXPECT_EQ(Ev.Count, 1);
  ASSERT_EQ(A.NrOfColumns(), 3);
  ASSERT_EQ(A.NrOfRows(), 4);
  ASSERT_EQ(A.NrOfLayers(), 1);
  ASSERT_EQ(A.NrOfTimeSlots(), 5);
  for (int x = 1; x <= 3; ++x)
    for (int y = 1; y <= 4; ++y)
      for (int t = 1; t <= 5; ++t) EXPECT_EQ(A.Elem(x, y, 1, t), Code(x + 1, y, 3, t + 1));
}

TEST(TMat4DRearrange, ResamplePicksOrAveragesBlocks) {
  TMat4D A;
  A.Resize(10, 1, 1, 1);
  for (int x = 1; x <= 10; ++x) A.SetElem(x, 1, 1, 1, x);
  TMat4D B;
  B.Assign(&A);
  EventCounter Ev;
  B.SetOnChange(Ev.Handler());
  // (10 - (4 mod 3) - 1) div 3 + 1 = 3 columns from source columns 2, 5 and 8.
  B.Resample(3, 4, 1, 0, 1, 0, 1, 0, false);
  // Resample changes the size and raises one event.
  EXPECT_EQ(Ev.Count, 1);
  ASSERT_EQ(B.NrOfColumns(), 3);
  EXPECT_EQ(B.Elem(1, 1, 1, 1), 2.0);
  EXPECT_EQ(B.Elem(2, 1, 1, 1), 5.0);
  EXPECT_EQ(B.Elem(3, 1, 1, 1), 8.0);
  // Averages divide by the full block size, also at the far edge: 4 columns from
  // 1, 4, 7, 10: (1+2+3)/3, (4+5+6)/3, (7+8+9)/3, 10/3.
  B.Assign(&A);
  // Offset 0: (10 - 0 - 1) div 3 + 1 = 4 blocks, starting at columns 1, 4, 7 and 10.
  B.Resample(3, 0, 1, 0, 1, 0, 1, 0, true);
  ASSERT_EQ(B.NrOfColumns(), 4);
  EXPECT_EQ(B.Elem(1, 1, 1, 1), 2.0);
  EXPECT_EQ(B.Elem(3, 1, 1, 1), 8.0);
  EXPECT_EQ(B.Elem(4, 1, 1, 1), 10.0 / 3);

  // Four dimensions at once: 2 x 2 x 2 x 2 blocks of a 4 x 4 x 2 x 3 array.
  FillCoded(A, 4, 4, 2, 3);
  B.Assign(&A);
  // Offset 1 on columns puts blocks at columns 2..3 and 4..5. The second block holds only column 4
  // but still divides by 16.
  B.Resample(2, 1, 2, 0, 2, 0, 2, 0, true);
  ASSERT_EQ(B.NrOfColumns(), 2);  // (4 - 1 - 1) div 2 + 1
  ASSERT_EQ(B.NrOfRows(), 2);
  ASSERT_EQ(B.NrOfLayers(), 1);
  ASSERT_EQ(B.NrOfTimeSlots(), 2);
  // New (1, 1, 1, 1): columns 2..3, rows 1..2, layers 1..2, slots 1..2 (16 cells).
  EXPECT_EQ(B.Elem(1, 1, 1, 1), (8 * (2000 + 3000) + 8 * (100 + 200) + 8 * (10 + 20) + 8 * (1 + 2)) / 16.0);
  // New (2, 2, 1, 2): column 4 only, rows 3..4, layers 1..2, slot 3 only: 4 cells of 16.
  EXPECT_EQ(B.Elem(2, 2, 1, 2), (4 * 4000 + 2 * (300 + 400) + 2 * (10 + 20) + 4 * 3) / 16.0);

  // Divisors below 1 count as 1, offsets below 0 as 0: the identity.
  B.Assign(&A);
  // Divisor 0 and negative offsets act as 1 and 0, which leaves the array unchanged.
  B.Resample(0, -3, -1, 0, 1, 0, 1, 0, false);
  EXPECT_EQ(B.CRCofData(), A.CRCofData());
  // An offset beyond the extent leaves one cell of 0.0 without averaging.
  B.Assign(&A);
  // Offset 8 with divisor 9 on 4 columns leaves no whole block, and the result is one column.
  B.Resample(9, 8, 1, 0, 1, 0, 1, 0, false);
  ASSERT_EQ(B.NrOfColumns(), 1);
  EXPECT_EQ(B.Elem(1, 1, 1, 1), 0.0);
}

// ---------------------------------------------------------------- binary file

TEST(TMat4DBinary, ByteLayoutOfASmallArray) {
  TempDir Dir;
  TMat4D A;
  A.Resize(2, 2, 1, 3);
  for (int k = 0; k < 12; ++k) A.Data()[k] = k + 0.5;
  A.SetDataID("probe");
  // Slot arguments 0, 0 save every slot.
  A.SaveBinary(Dir.File("a.bin"), 0, 0);
  const std::string B = ReadBytes(Dir.File("a.bin"));
  // A 4096-byte header plus one data block; 12 values need only 96 bytes of it.
  ASSERT_EQ(B.size(), 8192u);
  EXPECT_EQ(Int32At(B, 0), 2);
  EXPECT_EQ(Int32At(B, 4), 2);
  EXPECT_EQ(Int32At(B, 8), 1);
  EXPECT_EQ(Int32At(B, 12), 3);
  EXPECT_EQ(B[16], 5);
  EXPECT_EQ(B.substr(17, 5), "probe");
  // Counts, the length byte and 5 identifier bytes end at byte 22; the rest of the header is zero.
  EXPECT_EQ(B.substr(22, 4096 - 22), std::string(4096 - 22, '\0'));  // the rest of the header
  // t = 1 (row 1: columns 1, 2; row 2: columns 1, 2), then t = 2, t = 3.
  for (int k = 0; k < 12; ++k) EXPECT_EQ(DoubleAt(B, 4096 + 8 * k), A.Elem(k % 2 + 1, (k / 2) % 2 + 1, 1, k / 4 + 1));
  EXPECT_EQ(B.find_first_not_of('\0', 4096 + 96), std::string::npos);  // zero tail

  int Nc = 0, Nr = 0, Nl = 0, Nt = 0;
  std::string ID;
  // ReadBinaryHeader reports true for a header with positive counts.
  EXPECT_TRUE(A.ReadBinaryHeader(Dir.File("a.bin"), Nc, Nr, Nl, Nt, ID));
  // The four counts, 2, 2, 1 and 3, are packed into one number for a single check.
  EXPECT_EQ(Nc * 1000 + Nr * 100 + Nl * 10 + Nt, 2213);
  EXPECT_EQ(ID, "probe");

  TMat4D C;
  EventCounter Ev;
  C.SetOnChange(Ev.Handler());
  C.LoadBinary(Dir.File("a.bin"), 0, 0);
  // Loading into a one-cell array changes its size and raises one event.
  EXPECT_EQ(Ev.Count, 1);  // the size changed
  EXPECT_EQ(C.DataID(), "probe");
  EXPECT_EQ(C.CRCofData(), A.CRCofData());
  C.LoadBinary(Dir.File("a.bin"), 0, 0);
  // Reloading at the same size raises no event, even though the data are rewritten.
  EXPECT_EQ(Ev.Count, 1);  // same size: no event
}

TEST(TMat4DBinary, SlotSelectionOfSave) {
  TempDir Dir;
  TMat4D A;
  A.SetName("a4");
  FillCoded(A, 2, 1, 1, 3);
  // Slots 2..9 are clipped to 2..3, so the header records 2 slots.
  A.SaveBinary(Dir.File("s.bin"), 2, 9);
  std::string B = ReadBytes(Dir.File("s.bin"));
  ASSERT_EQ(B.size(), 8192u);
  EXPECT_EQ(Int32At(B, 12), 2);
  EXPECT_EQ(DoubleAt(B, 4096), Code(1, 1, 1, 2));
  // Offset 24 is the fourth value: column 2 of the second saved slot, which is original slot 3.
  EXPECT_EQ(DoubleAt(B, 4096 + 24), Code(2, 1, 1, 3));
  // When the end is zero or below, the start is ignored too and all 3 slots are written.
  A.SaveBinary(Dir.File("s.bin"), 3, -1);  // an end <= 0: all slots
  EXPECT_EQ(Int32At(ReadBytes(Dir.File("s.bin")), 12), 3);
  // Start above end saves zero slots: the count is 0 and the data block is zero-filled.
  A.SaveBinary(Dir.File("s.bin"), 2, 1);  // a reversed selection: no slot, one zero block
  B = ReadBytes(Dir.File("s.bin"));
  EXPECT_EQ(B.size(), 8192u);
  EXPECT_EQ(Int32At(B, 12), 0);
  // Start slot 4 exceeds 3 slots. The check precedes creating the file, so no file is left.
  EXPECT_EQ(ThrownMessage([&] { A.SaveBinary(Dir.File("t.bin"), 4, 0); }),
            "Component \"a4\": specified time slot beyond data range");
  EXPECT_FALSE(std::filesystem::exists(Dir.File("t.bin")));
  // A path in a missing directory raises EInOutError.
  EXPECT_THROW(A.SaveBinary(Dir.File("no/such/dir.bin"), 0, 0), EInOutError);

  // The identifier is cut to 255 bytes.
  A.SetDataID(std::string(300, 'q'));
  A.SaveBinary(Dir.File("s.bin"), 0, 0);
  B = ReadBytes(Dir.File("s.bin"));
  // The length byte holds 255 and the load returns the first 255 bytes.
  EXPECT_EQ(static_cast<unsigned char>(B[16]), 255u);
  TMat4D C;
  C.LoadBinary(Dir.File("s.bin"), 0, 0);
  EXPECT_EQ(C.DataID(), std::string(255, 'q'));
}

TEST(TMat4DBinary, PartialLoadSkipsToTheFirstSelectedSlot) {
  TempDir Dir;
  TMat4D A;
  FillCoded(A, 10, 10, 3, 5);
  A.SaveBinary(Dir.File("p.bin"), 0, 0);
  // 1500 values x 8 = 12000 bytes, rounded up to 3 data blocks after the header.
  EXPECT_EQ(ReadBytes(Dir.File("p.bin")).size(), 4096u * (1 + 3));  // 1500 values
  TMat4D C;
  C.LoadBinary(Dir.File("p.bin"), 3, 0);  // TSlotEnd 0: all slots, from the first
  EXPECT_EQ(C.NrOfTimeSlots(), 5);
  // Skipping 2 slots x 300 values = 4800 bytes: (4800 - 4096) / 8 = 88 into the second data block.
  C.LoadBinary(Dir.File("p.bin"), 3, 5);  // skips 600 values: block 2, entry 88
  ASSERT_EQ(C.NrOfTimeSlots(), 3);
  ASSERT_EQ(C.NrOfLayers(), 3);
  for (int t = 1; t <= 3; ++t) {
    EXPECT_EQ(C.Elem(1, 1, 1, t), Code(1, 1, 1, t + 2));
    EXPECT_EQ(C.Elem(10, 10, 3, t), Code(10, 10, 3, t + 2));
  }
  // End 99 is clipped to 5, so slots 4..5 load.
  C.LoadBinary(Dir.File("p.bin"), 4, 99);
  EXPECT_EQ(C.NrOfTimeSlots(), 2);
  EXPECT_EQ(C.Elem(7, 3, 2, 2), Code(7, 3, 2, 5));
  C.SetName("c");
  // Start 6 exceeds the file's 5 slots; the array keeps its previous 2 slots.
  EXPECT_EQ(ThrownMessage([&] { C.LoadBinary(Dir.File("p.bin"), 6, 0); }),
            "Component \"c\": specified time slot beyond data range");
  EXPECT_EQ(C.NrOfTimeSlots(), 2);
}

TEST(TMat4DBinary, AppendContinuesAfterTheLastValue) {
  TempDir Dir;
  TMat4D A;
  A.SetName("a4");
  FillCoded(A, 8, 8, 8, 1);
  A.SaveBinary(Dir.File("f.bin"), 0, 0);
  // 8x8x8 = 512 values x 8 bytes fill exactly one block.
  EXPECT_EQ(ReadBytes(Dir.File("f.bin")).size(), 8192u);  // 512 values: exactly one block
  A.Fill(-1.0);
  A.AppendToBinaryFile(Dir.File("f.bin"), 0, 0);
  std::string B = ReadBytes(Dir.File("f.bin"));
  // The appended slot starts a fresh block, and the header's slot count becomes 2.
  EXPECT_EQ(B.size(), 3u * 4096);
  EXPECT_EQ(Int32At(B, 12), 2);
  TMat4D C;
  C.LoadBinary(Dir.File("f.bin"), 0, 0);
  EXPECT_EQ(C.NrOfTimeSlots(), 2);
  EXPECT_EQ(C.Elem(8, 8, 8, 1), Code(8, 8, 8, 1));
  EXPECT_EQ(C.Elem(1, 1, 1, 2), -1.0);

  TMat4D Narrow;
  Narrow.SetName("narrow");
  Narrow.Resize(7, 8, 8, 1);
  // Column counts 7 and 8 differ. The file stays byte-identical, so the check runs before anything
  // is written.
  EXPECT_EQ(ThrownMessage([&] { Narrow.AppendToBinaryFile(Dir.File("f.bin"), 0, 0); }),
            "Component \"narrow\": X,Y,Z of matrices do not match");
  EXPECT_EQ(ReadBytes(Dir.File("f.bin")), B);
  // Start 2 exceeds this array's single slot.
  EXPECT_EQ(ThrownMessage([&] { A.AppendToBinaryFile(Dir.File("f.bin"), 2, 0); }),
            "Component \"a4\": specified time slot beyond data range");
  // Appending requires an existing file.
  EXPECT_THROW(A.AppendToBinaryFile(Dir.File("missing.bin"), 0, 0), EInOutError);
}

TEST(TMat4DBinary, AppendIntoAPartlyFilledBlockKeepsItsValues) {
  TempDir Dir;
  TMat4D A;
  // 3 slots of 4 values are 96 bytes, leaving most of the first data block empty.
  FillCoded(A, 2, 2, 1, 3);  // 12 values
  A.SetDataID("grow");
  A.SaveBinary(Dir.File("g.bin"), 0, 0);
  // Mark the reserved header bytes: an append leaves them alone.
  std::string Bytes = ReadBytes(Dir.File("g.bin"));
  // A mark at byte 1000, inside the reserved header, shows the append rewrites only the slot
  // count.
  Bytes[1000] = 'R';
  WriteBytes(Dir.File("g.bin"), Bytes);
  TMat4D More;
  FillCoded(More, 2, 2, 1, 4);
  // After mirroring, More's slot 2 holds the codes of slot 3 and its slot 3 those of slot 2.
  More.MirrorTimeSlots();
  More.AppendToBinaryFile(Dir.File("g.bin"), 2, 3);  // slots 2 and 3 of More
  Bytes = ReadBytes(Dir.File("g.bin"));
  // 20 values = 160 bytes still fit in the first data block, so the file does not grow.
  EXPECT_EQ(Bytes.size(), 8192u);
  EXPECT_EQ(Int32At(Bytes, 12), 5);
  EXPECT_EQ(Bytes[1000], 'R');
  EXPECT_EQ(Bytes.substr(17, 4), "grow");
  EXPECT_EQ(Bytes.find_first_not_of('\0', 4096 + 20 * 8), std::string::npos);
  TMat4D C;
  C.LoadBinary(Dir.File("g.bin"), 0, 0);
  ASSERT_EQ(C.NrOfTimeSlots(), 5);
  for (int t = 1; t <= 3; ++t) EXPECT_EQ(C.Elem(2, 1, 1, t), Code(2, 1, 1, t));
  EXPECT_EQ(C.Elem(2, 1, 1, 4), Code(2, 1, 1, 3));  // More's slot 2 after the mirror
  EXPECT_EQ(C.Elem(1, 2, 1, 5), Code(1, 2, 1, 2));
}

TEST(TMat4DBinary, OneLayerFilesAreExchangedWithTMatrix) {
  TempDir Dir;
  TMatrix M;
  M.Resize(3, 2);
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 2; ++r) M.SetElem(c, r, 10.0 * c + r);
  M.SetDataID("m");
  // A TMatrix binary file loads here as an array of the same columns and rows.
  ASSERT_TRUE(M.SaveBinary(Dir.File("m.bin")));
  TMat4D A;
  A.LoadBinary(Dir.File("m.bin"), 0, 0);
  ASSERT_EQ(A.NrOfColumns(), 3);
  ASSERT_EQ(A.NrOfRows(), 2);
  EXPECT_EQ(A.Elem(3, 2, 1, 1), 32.0);
  EXPECT_EQ(A.DataID(), "m");
  A.SetElem(2, 1, 1, 1, -7.0);
  A.SaveBinary(Dir.File("a.bin"), 0, 0);
  TMatrix Back;
  // Saving the array back gives a file TMatrix loads, with the edit at (2,1).
  ASSERT_TRUE(Back.LoadBinary(Dir.File("a.bin")));
  EXPECT_EQ(Back.Elem(2, 1), -7.0);
  EXPECT_EQ(Back.Elem(3, 2), 32.0);
}

TEST(TMat4DBinary, ProgressThroughOnPercentDone) {
  TempDir Dir;
  TMat4D A;
  // 1000 values give a report every 10 values, percent 1..100.
  FillCoded(A, 10, 10, 1, 10);  // 1000 values: a report every 10
  std::vector<int> Seen;
  std::vector<TObject*> Senders;
  A.SetOnPercentDone([&](TObject* Sender, int Percent) {
    Seen.push_back(Percent);
    Senders.push_back(Sender);
  });
  A.SaveBinary(Dir.File("pr.bin"), 0, 0);
  ASSERT_EQ(Seen.size(), 100u);
  for (int k = 0; k < 100; ++k) EXPECT_EQ(Seen[k], k + 1);
  EXPECT_EQ(Senders.front(), &A);
  Seen.clear();
  // Slots 3..4 are 200 values, a report every 2, and the last report is 100.
  A.LoadBinary(Dir.File("pr.bin"), 3, 4);  // 200 values: step 2
  ASSERT_EQ(Seen.size(), 100u);
  EXPECT_EQ(Seen.back(), 100);
  Seen.clear();
  TMat4D Small;
  FillCoded(Small, 2, 2, 2, 1);
  // The small array shares A's percent handler.
  Small.SetOnPercentDone(A.OnPercentDone());
  // Sizes differ, so the append raises ENUVMatrixError before any progress is reported.
  EXPECT_THROW(Small.AppendToBinaryFile(Dir.File("pr.bin"), 0, 0), ENUVMatrixError);  // another size
  EXPECT_TRUE(Seen.empty());
  Small.SaveBinary(Dir.File("small.bin"), 0, 0);
  // Save and append each report 8 times. The append's reports, from index 8, round halves to even:
  // 12.5 gives 12, 37.5 gives 38, 62.5 gives 62 and 87.5 gives 88.
  Small.AppendToBinaryFile(Dir.File("small.bin"), 0, 0);  // 8 values: each one, round(12.5 k)
  const std::vector<int> Expected = {12, 25, 38, 50, 62, 75, 88, 100};
  EXPECT_EQ(std::vector<int>(Seen.begin() + 8, Seen.end()), Expected);
}

TEST(TMat4DBinary, TruncatedAndLyingFilesRaiseAndLeaveTheArray) {
  TempDir Dir;
  TMat4D Src;
  // 48 values = 384 bytes after the 4096-byte header.
  FillCoded(Src, 3, 2, 2, 4);  // 48 values in one data block
  Src.SaveBinary(Dir.File("ok.bin"), 0, 0);
  const std::string Good = ReadBytes(Dir.File("ok.bin"));

  // Every cut before the last value fails with a read error.
  for (size_t n : {size_t(0), size_t(16), size_t(4095), size_t(4096), size_t(4096 + 8), size_t(4096 + 383)}) {
    WriteBytes(Dir.File("cut.bin"), Good.substr(0, n));
    Sentinel S;
    EXPECT_THROW(S.A.LoadBinary(Dir.File("cut.bin"), 0, 0), EStreamError) << n;
    S.ExpectUnchanged(std::to_string(n));
  }
  // Cut after the last value: the selected values are there.
  WriteBytes(Dir.File("cut.bin"), Good.substr(0, 4096 + 384));
  Sentinel S;
  S.A.LoadBinary(Dir.File("cut.bin"), 0, 0);
  EXPECT_EQ(S.A.CRCofData(), Src.CRCofData());
  // A partial load needs only the values up to its last slot.
  WriteBytes(Dir.File("cut.bin"), Good.substr(0, 4096 + 200));
  TMat4D Part;
  Part.LoadBinary(Dir.File("cut.bin"), 1, 2);
  EXPECT_EQ(Part.Elem(3, 2, 2, 2), Code(3, 2, 2, 2));
  EXPECT_THROW(Part.LoadBinary(Dir.File("cut.bin"), 3, 3), EStreamError);

  struct Lie {
    int32_t X, Y, Z, T;
    const char* What;
  };
  // Each header claims more values than the 200 in the file, including counts whose product
  // overflows 32 bits, such as 65536 x 65536 = 2^32. All must raise EStreamError before the array
  // changes.
  const Lie Lies[] = {{2147483647, 2147483647, 2147483647, 2147483647, "huge"},
                      {65536, 65536, 1, 1, "2^32 values"},
                      {1, 1, 1, 2147483647, "many slots"},
                      {4, 4, 4, 4, "a few more than the file"}};
  for (const Lie& L : Lies) {
    WriteBytes(Dir.File("lie.bin"), BlockFile(L.X, L.Y, L.Z, L.T, "x", std::vector<double>(200, 1.0)));
    Sentinel S2;
    EXPECT_THROW(S2.A.LoadBinary(Dir.File("lie.bin"), 0, 0), EStreamError) << L.What;
    S2.ExpectUnchanged(L.What);
  }
  // Zero or negative counts for columns, rows, layers or slots raise EInOutError rather than a
  // stream error.
  const Lie Invalid[] = {{0, 1, 1, 1, "no columns"}, {1, -1, 1, 1, "negative rows"},
                         {1, 1, 0, 1, "no layers"},  {1, 1, 1, -4, "negative slots"}};
  for (const Lie& L : Invalid) {
    WriteBytes(Dir.File("bad.bin"), BlockFile(L.X, L.Y, L.Z, L.T, "x", std::vector<double>(512, 1.0)));
    Sentinel S3;
    EXPECT_THROW(S3.A.LoadBinary(Dir.File("bad.bin"), 0, 0), EInOutError) << L.What;
    S3.ExpectUnchanged(L.What);
  }
  // A header without slots: nothing to select.
  WriteBytes(Dir.File("empty.bin"), BlockFile(2, 2, 2, 0, "", std::vector<double>(512, 0.0)));
  Sentinel S4;
  EXPECT_THROW(S4.A.LoadBinary(Dir.File("empty.bin"), 0, 0), ENUVMatrixError);
  S4.ExpectUnchanged("no slots");

  Sentinel S5;
  // A missing file raises EInOutError and leaves the array intact.
  EXPECT_THROW(S5.A.LoadBinary(Dir.File("missing.bin"), 0, 0), EInOutError);
  S5.ExpectUnchanged("missing");
}

TEST(TMat4DBinary, AppendToALyingFileWritesNothing) {
  TempDir Dir;
  TMat4D A;
  FillCoded(A, 2, 2, 2, 1);
  // The header claims 3 slots (24 values), the file holds 20.
  const std::string Lying = BlockFile(2, 2, 2, 3, "l", std::vector<double>(20, 4.0));
  WriteBytes(Dir.File("l.bin"), Lying);
  EXPECT_THROW(A.AppendToBinaryFile(Dir.File("l.bin"), 0, 0), EStreamError);
  EXPECT_EQ(ReadBytes(Dir.File("l.bin")), Lying);
  // One more slot would overflow the int32 slot count of 2147483647.
  WriteBytes(Dir.File("l.bin"), BlockFile(2, 2, 2, 2147483647, "l", {}));
  A.SetName("a");
  EXPECT_EQ(ThrownMessage([&] { A.AppendToBinaryFile(Dir.File("l.bin"), 0, 0); }),
            "Component \"a\": too many time slots for one file");
  // 100 bytes cannot hold a header, so the append raises EStreamError.
  WriteBytes(Dir.File("short.bin"), std::string(100, '\0'));
  EXPECT_THROW(A.AppendToBinaryFile(Dir.File("short.bin"), 0, 0), EStreamError);
}

TEST(TMat4DBinary, ReadBinaryHeaderReportsWhatItFinds) {
  TempDir Dir;
  TMat4D A;
  WriteBytes(Dir.File("h.bin"), BlockFile(5, 6, 0, 3, "zero layers", {}));
  // Nl starts at -1, so reading 0 proves the header's layer count was written out.
  int Nc = 0, Nr = 0, Nl = -1, Nt = 0;
  std::string ID;
  // A zero layer or slot count gives false, but the counts and identifier are still reported.
  EXPECT_FALSE(A.ReadBinaryHeader(Dir.File("h.bin"), Nc, Nr, Nl, Nt, ID));
  EXPECT_EQ(Nc, 5);
  EXPECT_EQ(Nr, 6);
  EXPECT_EQ(Nl, 0);
  EXPECT_EQ(Nt, 3);
  EXPECT_EQ(ID, "zero layers");
  WriteBytes(Dir.File("h.bin"), BlockFile(5, 6, 2, 0, "", {}));
  EXPECT_FALSE(A.ReadBinaryHeader(Dir.File("h.bin"), Nc, Nr, Nl, Nt, ID));
  WriteBytes(Dir.File("h.bin"), BlockFile(5, 6, 2, 1, "", {}));
  EXPECT_TRUE(A.ReadBinaryHeader(Dir.File("h.bin"), Nc, Nr, Nl, Nt, ID));
  // One byte short of a full header raises EStreamError; a missing file raises EInOutError.
  WriteBytes(Dir.File("h.bin"), std::string(4095, '\1'));
  EXPECT_THROW(A.ReadBinaryHeader(Dir.File("h.bin"), Nc, Nr, Nl, Nt, ID), EStreamError);
  EXPECT_THROW(A.ReadBinaryHeader(Dir.File("none.bin"), Nc, Nr, Nl, Nt, ID), EInOutError);
}

// ---------------------------------------------------------------- interchange text

TEST(TMat4DXml, RoundTripsThroughFileAndOpenTextFile) {
  TempDir Dir;
  TMat4D Src;
  FillCoded(Src, 2, 3, 2, 2);
  // 1/3 and -infinity must survive the text round trip exactly, as the checksum comparison below
  // requires.
  Src.SetElem(1, 2, 2, 1, 1.0 / 3);
  Src.SetElem(2, 3, 1, 2, -std::numeric_limits<double>::infinity());
  Src.SetDataID("four");
  ASSERT_TRUE(Src.SaveAsXMLFile(Dir.File("a.xml"), ""));
  const std::string Text = ReadBytes(Dir.File("a.xml"));
  EXPECT_NE(Text.find("<numtimeslots>2</numtimeslots>"), std::string::npos);
  EXPECT_NE(Text.find("<numplanes>2</numplanes>"), std::string::npos);
  // Cells are written with the slot fastest and the column slowest, each as four indices and a
  // value.
  EXPECT_LT(Text.find("<cell>1 1 1 1 1111</cell>"), Text.find("<cell>1 1 1 2 1112</cell>"));
  EXPECT_LT(Text.find("<cell>1 1 1 2 1112</cell>"), Text.find("<cell>1 1 2 1 1121</cell>"));
  TMat4D A;
  EventCounter Ev;
  A.SetOnChange(Ev.Handler());
  // Loading with the matching identifier raises one event for the size change.
  ASSERT_TRUE(A.LoadFromXMLFile(Dir.File("a.xml"), "four"));
  EXPECT_EQ(Ev.Count, 1);
  EXPECT_EQ(A.NrOfRows(), 3);
  EXPECT_EQ(A.NrOfTimeSlots(), 2);
  EXPECT_EQ(A.DataID(), "four");
  EXPECT_EQ(A.CRCofData(), Src.CRCofData());
  // An identifier mismatch and a missing file both return false.
  EXPECT_FALSE(A.LoadFromXMLFile(Dir.File("a.xml"), "five"));
  EXPECT_FALSE(A.LoadFromXMLFile(Dir.File("none.xml"), ""));

  TTextFile F;
  ASSERT_TRUE(F.Rewrite(Dir.File("b.xml")));
  // Two arrays go into one open file, the first written before the fill and the second after it.
  ASSERT_TRUE(A.WriteToOpenXMLFile(F, true, "x1"));
  A.Fill(2.5);
  ASSERT_TRUE(A.WriteToOpenXMLFile(F, false, "x2"));
  ASSERT_TRUE(F.Close());
  ASSERT_TRUE(F.Reset(Dir.File("b.xml")));
  TMat4D B, C;
  ASSERT_TRUE(B.ReadFromOpenXMLFile(F, ""));
  // A second read continues after the first array in the same open file.
  ASSERT_TRUE(C.ReadFromOpenXMLFile(F, ""));  // the next one in the file
  F.Close();
  EXPECT_EQ(B.DataID(), "x1");
  EXPECT_EQ(B.CRCofData(), Src.CRCofData());
  EXPECT_EQ(C.DataID(), "x2");
  EXPECT_EQ(C.Elem(2, 3, 2, 2), 2.5);
}

TEST(TMat4DXml, RefusesIncompleteOrEmptyArrays) {
  TempDir Dir;
  // The four cases are: no slot count, with a four-index cell; zero slots; 2 slots but one cell;
  // and no closing tag.
  const char* Bad[] = {
      "<matrix><numcols>1</numcols><numrows>1</numrows><numplanes>1</numplanes><cell>1 1 1 5</cell></matrix>",
      "<matrix><numcols>1</numcols><numrows>1</numrows><numplanes>1</numplanes><numtimeslots>0</numtimeslots>"
      "</matrix>",
      "<matrix><numcols>1</numcols><numrows>1</numrows><numplanes>1</numplanes><numtimeslots>2</numtimeslots>"
      "<cell>1 1 1 1 5</cell></matrix>",
      "<matrix><numcols>1</numcols><numrows>1</numrows><numplanes>1</numplanes><numtimeslots>1</numtimeslots>"
      "<cell>1 1 1 1 5</cell>",
  };
  for (const char* Text : Bad) {
    WriteBytes(Dir.File("bad.xml"), Text);
    Sentinel S;
    // Each case returns false and leaves the sentinel's extents, identifier and data as they were.
    EXPECT_FALSE(S.A.LoadFromXMLFile(Dir.File("bad.xml"), "")) << Text;
    S.ExpectUnchanged(Text);
  }
}

}  // namespace
}  // namespace nuv
