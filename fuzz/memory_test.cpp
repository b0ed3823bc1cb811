// The memory rule of the readers: an input of at most 64 bytes whose header claims
// about 2^31 elements (or an empty extent of 2^20 rows or columns beside them) is
// loaded or refused with at most a few MB held at once beyond
// what was held before (measured by the counting operator new of PeakMemory.cpp, which
// also counts a request that the system refuses).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "PeakMemory.h"
#include "nuv/nuvcalqpack.h"
#include "platform/TempDir.h"

namespace nuv {
namespace {

constexpr size_t kLimit = size_t(4) << 20;

struct Case {
  std::string Name;
  std::string Bytes;
  // Reads Bytes (also in the file at Path) with one reader; exceptions of the library
  // are a refusal.
  std::function<void(const std::string& Bytes, const std::string& Path)> Read;
};

void PrintTo(const Case& K, std::ostream* Out) { *Out << K.Name; }

std::string StreamBytes(const TMemoryStream& S) {
  return std::string(reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

std::string Extendeds(std::initializer_list<Extended> Values) {
  TMemoryStream S;
  for (const Extended V : Values) WriteExtendedToStream(S, V);
  return StreamBytes(S);
}

std::string Int32s(std::initializer_list<int32_t> Values) {
  TMemoryStream S;
  for (const int32_t V : Values) WriteLongintToStream(S, V);
  return StreamBytes(S);
}

// The same reader through a memory stream and through a file stream.
template <class TLoad>
void AddStreamCases(std::vector<Case>& Cases, const std::string& Name, const std::string& Bytes, TLoad Load) {
  Cases.push_back({Name + "_MemoryStream", Bytes, [Load](const std::string& B, const std::string&) {
                     TMemoryStream S;
                     S.Write(B.data(), static_cast<int64_t>(B.size()));
                     S.SetPosition(0);
                     Load(&S);
                   }});
  Cases.push_back({Name + "_FileStream", Bytes, [Load](const std::string&, const std::string& Path) {
                     TFileStream S(Path, TFileMode::fmOpenRead);
                     Load(&S);
                   }});
}

void AddTextStreamCase(std::vector<Case>& Cases, const std::string& Name, const std::string& Bytes,
                       std::function<void(TStream*)> Load) {
  Cases.push_back({Name, Bytes, [Load](const std::string& B, const std::string&) {
                     TMemoryStream S;
                     S.Write(B.data(), static_cast<int64_t>(B.size()));
                     S.SetPosition(0);
                     Load(&S);
                   }});
}

std::vector<Case> Cases() {
  std::vector<Case> C;
  // Stream records: bounds 1..2^31-1 and one value.
  const std::string VecRecord = Extendeds({1, 2147483647, 5});
  AddStreamCases(C, "TVector_LoadFromStream", VecRecord, [](auto* S) { TVector().LoadFromStream(S, true); });
  const std::string IntRecord = Int32s({1, 2147483647, 5});
  AddStreamCases(C, "TIntVector_LoadFromStream", IntRecord, [](auto* S) { TIntVector().LoadFromStream(S, true); });
  // Matrix records: a 65536 x 32768 matrix whose block is the whole of it, no values.
  const std::string MatRecord = Extendeds({65536, 32768, 1, 1, 65536, 32768}) + Int32s({0});
  AddStreamCases(C, "TMatrix_LoadFromStream", MatRecord, [](auto* S) { TMatrix().LoadFromStream(S, true); });
  AddStreamCases(C, "TIntMatrix_LoadFromStream", MatRecord, [](auto* S) { TIntMatrix().LoadFromStream(S, true); });
  AddStreamCases(C, "TIntMatrix_sparse_LoadFromStream", MatRecord,
                 [](auto* S) { TIntMatrix(nullptr, 1).LoadFromStream(S, true); });

  // Block files: a header of 65536 x 32768 x 1 x 1 (TMatrix) and 1024 x 1024 x 2048 x 1
  // (TMat4D) in a file of 17 bytes.
  const std::string Block2D = Int32s({65536, 32768, 1, 1}) + std::string(1, '\0');
  C.push_back({"TMatrix_LoadBinary", Block2D, [](const std::string&, const std::string& P) { TMatrix().LoadBinary(P); }});
  C.push_back({"TMatrix_ReadBinaryHeader", Block2D, [](const std::string&, const std::string& P) {
                 int Nc = 0, Nr = 0;
                 std::string Id;
                 TMatrix().ReadBinaryHeader(P, Nc, Nr, Id);
               }});
  const std::string Block4D = Int32s({1024, 1024, 2048, 1}) + std::string(1, '\0');
  C.push_back({"TMat4D_LoadBinary", Block4D, [](const std::string&, const std::string& P) { TMat4D().LoadBinary(P, 0, 0); }});
  C.push_back({"TMat4D_ReadBinaryHeader", Block4D, [](const std::string&, const std::string& P) {
                 int Nc = 0, Nr = 0, Nl = 0, Nt = 0;
                 std::string Id;
                 TMat4D().ReadBinaryHeader(P, Nc, Nr, Nl, Nt, Id);
               }});
  // Sparse files: 2^31 - 1 claimed entries; and no entries with a growth step of
  // 2^31 - 1 (loads, with the step capped).
  C.push_back({"TIntMatrix_LoadSparseMat_count", Int32s({65536, 32768, 1, 2147483647, 0}),
               [](const std::string&, const std::string& P) { TIntMatrix().LoadSparseMat(P); }});
  C.push_back({"TIntMatrix_LoadSparseMat_step", Int32s({65536, 32768, 2147483647, 0, 0}),
               [](const std::string&, const std::string& P) {
                 TIntMatrix M;
                 EXPECT_TRUE(M.LoadSparseMat(P));
               }});

  // Interchange texts through their stream readers: extents of about 2^31 cells.
  AddTextStreamCase(C, "TMatrix_ReadFromXMLStream", "<matrix><numcols>65536</numcols><numrows>32768</numrows>",
                    [](TStream* S) { TMatrix().ReadFromXMLStream(S, ""); });
  AddTextStreamCase(C, "TIntMatrix_ReadFromXMLStream", "<matrix><numcols>65536</numcols><numrows>32768</numrows>",
                    [](TStream* S) { TIntMatrix().ReadFromXMLStream(S, ""); });
  AddTextStreamCase(C, "TMat3D_ReadFromXMLStream", "<matrix><numcols>2097152</numcols><numrows>1024</numrows>",
                    [](TStream* S) { TMat3D().ReadFromXMLStream(S, ""); });
  AddTextStreamCase(C, "TDataTable_ReadFromXMLStream", "<datatable><size>65536 32768</size></datatable>",
                    [](TStream* S) { TDataTable().ReadFromXMLStream(S, ""); });
  AddTextStreamCase(C, "TKohonen_ReadFromXMLStream", "<kohonen><sizex>65536</sizex><sizey>32768</sizey>",
                    [](TStream* S) { TKohonen().ReadFromXMLStream(S, ""); });
  AddTextStreamCase(C, "TDataTable_ImportASC_stream", "c\r\n65536\r\n32768\r\nFALSE FALSE FALSE\r\n1 2\r\n",
                    [](TStream* S) { TDataTable().ImportASC(S); });

  // Text files whose headers claim 2^31 elements.
  C.push_back({"TVector_LoadFromFile", "1 2147483647\r\n1 2 3\r\n",
               [](const std::string&, const std::string& P) { TVector().LoadFromFile(P, true); }});
  C.push_back({"TIntVector_LoadFromFile", "1 2147483647\r\n1 2 3\r\n",
               [](const std::string&, const std::string& P) { TIntVector().LoadFromFile(P, true); }});
  C.push_back({"TMatrix_LoadFromFile", "65536 32768 1 1 65536 32768\r\nid\r\n1 2\r\n",
               [](const std::string&, const std::string& P) { TMatrix().LoadFromFile(P, true); }});
  C.push_back({"TIntMatrix_LoadFromFile", "65536 32768 1 1 65536 32768\r\nid\r\n1 2\r\n",
               [](const std::string&, const std::string& P) { TIntMatrix().LoadFromFile(P, true); }});
  // Sizes of 2^20 cells with an empty block or no cells at all, which a reader may
  // accept: the store stays within the bound of the loads.
  const std::string EmptyBlock = Extendeds({1024, 1024, 1, 1, 0, 0}) + Int32s({0});
  AddStreamCases(C, "TMatrix_LoadFromStream_EmptyBlock", EmptyBlock, [](auto* S) { TMatrix().LoadFromStream(S, true); });
  AddStreamCases(C, "TIntMatrix_LoadFromStream_EmptyBlock", EmptyBlock,
                 [](auto* S) { TIntMatrix().LoadFromStream(S, true); });
  C.push_back({"TMatrix_LoadFromFile_EmptyBlock", "1024 1024 1 1 0 0\r\nid\r\n",
               [](const std::string&, const std::string& P) { TMatrix().LoadFromFile(P, true); }});
  C.push_back({"TIntMatrix_LoadFromFile_EmptyBlock", "1024 1024 1 1 0 0\r\nid\r\n",
               [](const std::string&, const std::string& P) { TIntMatrix().LoadFromFile(P, true); }});
  AddTextStreamCase(C, "TMatrix_ReadFromXMLStream_NoColumns",
                    "<matrix><numcols>0</numcols><numrows>1048576</numrows></matrix>",
                    [](TStream* S) { TMatrix().ReadFromXMLStream(S, ""); });
  AddTextStreamCase(C, "TIntMatrix_ReadFromXMLStream_NoColumns",
                    "<matrix><numcols>0</numcols><numrows>1048576</numrows></matrix>",
                    [](TStream* S) { TIntMatrix().ReadFromXMLStream(S, ""); });
  C.push_back({"TCurveFit_ImportASC", "c\r\n2\r\n1073741824\r\nFALSE FALSE FALSE\r\n1 2\r\n",
               [](const std::string&, const std::string& P) { TCurveFit().ImportASC(P); }});
  return C;
}

class ReaderMemory : public ::testing::TestWithParam<Case> {};

TEST_P(ReaderMemory, SmallInputClaimingManyElementsCostsAFewMB) {
  const Case& K = GetParam();
  ASSERT_LE(K.Bytes.size(), 64u);
  nuvtest::TempDir Dir;
  const std::string Path = Dir.File("input");
  nuvtest::WriteBytes(Path, K.Bytes);
  nuvfuzz::ResetPeak();
  const size_t Base = nuvfuzz::HeldBytes();
  try {
    K.Read(K.Bytes, Path);
  } catch (const Exception&) {
    // refused
  }
  const size_t Extra = nuvfuzz::PeakBytes() - Base;
  std::printf("%s: %zu bytes at most\n", K.Name.c_str(), Extra);
  EXPECT_LE(Extra, kLimit);
}

INSTANTIATE_TEST_SUITE_P(Readers, ReaderMemory, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& Info) { return Info.param.Name; });

// The counter sees the library's allocations: a matrix of 1000 x 1000 doubles.
TEST(ReaderMemoryCounter, SeesTheLibrarysAllocations) {
  nuvfuzz::ResetPeak();
  const size_t Base = nuvfuzz::HeldBytes();
  {
    TMatrix M;
    M.Resize(1000, 1000);
  }
  EXPECT_GE(nuvfuzz::PeakBytes() - Base, size_t(8000000));
  EXPECT_EQ(nuvfuzz::HeldBytes(), Base);
}

}  // namespace
}  // namespace nuv
