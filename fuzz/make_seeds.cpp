// Writes the seed corpora of the fuzz targets: for every target a folder
// <output>/<target>/ of small inputs made by the library's own writers, each preceded
// by the option byte the target reads first (see FuzzCommon.h and the targets).
// Usage: nuv_fuzz_seeds <output folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "nuv/nuvcalqpack.h"

namespace {

namespace fs = std::filesystem;
using namespace nuv;

// The output folder, set once by main before any seed is written; every seed path and the scratch
// file are built from it.
fs::path Root;

// Reads the whole file in binary mode, so CR LF line ends and NUL bytes from the writers reach the
// seed unchanged.
std::string FileBytes(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// A file for a writer to fill, read back by Written().
std::string Scratch() { return (Root / "scratch.tmp").string(); }
// Every writer below overwrites the same scratch file, so Written must be called right after the
// writer whose output it should capture.
std::string Written() { return FileBytes(Scratch()); }

// Copies exactly Size bytes from the start of the stream's memory, whatever the current position
// is.
std::string StreamBytes(const TMemoryStream& S) {
  return std::string(reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

// One seed per option byte: <Root>/<Target>/<Name>-<option>.
void Seed(const std::string& Target, const std::string& Name, std::initializer_list<int> Options,
          const std::string& Bytes) {
  // Called on every seed, so a target's folder exists whichever group of seeds reaches it first.
  fs::create_directories(Root / Target);
  for (const int Option : Options) {
    // The option is part of the file name, so the same bytes seeded under several options give
    // distinct files, e.g. "table-76" for 4 | (1 << 3) | (2 << 5).
    std::ofstream Out(Root / Target / (Name + "-" + std::to_string(Option)), std::ios::binary);
    // The option goes out as one leading byte, the byte the targets read before the body; 128 is
    // written as the byte 0x80.
    Out.put(static_cast<char>(Option));
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  }
}

void Vectors() {
  TVector V;
  V.Resize(5);
  for (int k = 1; k <= 5; ++k) V.SetElem(k, k * 1.25 - 3);
  TMemoryStream* S = nullptr;
  // S starts null and both calls write into it, so the seed holds two records in a row and a
  // target reads one after the other; S is deleted after its bytes are copied.
  V.SaveToStream(S, 0, 0);
  V.SaveToStream(S, 2, 3);
  Seed("vector_stream", "two-records", {0, 1, 2, 3}, StreamBytes(*S));
  delete S;
  // Each precision gives its own seed, e.g. "precision-2", with the same four option bytes.
  for (const int Precision : {0, 3, -1, -2}) {
    V.StoreOnFile(1, 5, Precision, Scratch());
    Seed("vector_text", "precision" + std::to_string(Precision), {0, 1, 2, 3}, Written());
  }

  TIntVector I;
  I.Resize(4);
  for (int k = 1; k <= 4; ++k) I.SetElem(k, k * k - 5);
  TMemoryStream* T = nullptr;
  I.SaveToStream(T, 0, 0);
  I.SaveToStream(T, 3, 4);
  Seed("intvector_stream", "two-records", {0, 1, 2, 3}, StreamBytes(*T));
  delete T;
  I.StoreOnFile(1, 4, Scratch());
  Seed("intvector_text", "values", {0, 1}, Written());
  // Real values written by a TVector, fed to the integer vector reader with AdjustVectorSize set
  // (option 1).
  V.StoreOnFile(2, 4, 2, Scratch());
  Seed("intvector_text", "reals", {1}, Written());
}

void Matrices() {
  TMatrix M;
  M.Resize(3, 2);
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 2; ++r) M.SetElem(c, r, c - 0.5 * r);
  M.SetDataID("a");
  TMemoryStream* S = nullptr;
  M.SaveToStream(S, 0, 0, 0, 0);
  M.SaveToStream(S, 2, 1, 3, 1);
  Seed("matrix_stream", "two-records", {0, 1, 2, 3}, StreamBytes(*S));
  delete S;
  M.StoreOnFile(0, 0, 0, 0, Scratch());
  Seed("matrix_datafile", "whole", {0, 1}, Written());
  M.StoreOnFile(2, 2, 3, 2, Scratch());
  Seed("matrix_datafile", "block", {0, 1}, Written());
  // A plain table with no data file header, seeded only with the AutoDetect bit set (2 =
  // AutoDetect, 3 = AutoDetect and AdjustMatrixSize).
  Seed("matrix_datafile", "table", {2, 3}, "1 2 3\r\n4.5 -6 7e3\r\n");
  M.SaveAsXMLFile(Scratch(), "a");
  Seed("matrix_xml", "file", {0, 1, 2, 4, 5, 6}, Written());
  TMemoryStream X;
  // Two texts with DataIDs "b" then "a", so a reader asking for "a" has to skip past the first
  // one.
  M.WriteToXMLStream(&X, false, "b");
  M.WriteToXMLStream(&X, false, "a");
  Seed("matrix_xml", "two", {0, 4}, StreamBytes(X));
  M.SaveBinary(Scratch());
  Seed("matrix_binary", "block", {0}, Written());

  TIntMatrix D;
  D.Resize(3, 3);
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r) D.SetElem(c, r, (c - r) * 7);
  D.SetDataID("a");
  D.SaveAsXMLFile(Scratch(), "a");
  // Options 0-2 pick the interchange text entry point; 16 starts sparse; 34 is entry point 2
  // asking for DataID "a".
  Seed("intmatrix", "xml", {0, 1, 2, 16, 34}, Written());
  D.StoreOnFile(0, 0, 0, 0, Scratch());
  // 3 is the data file reader; adding 8 sets AdjustMatrixSize and 16 starts sparse, so 27 = 3 | 8
  // | 16 has both.
  Seed("intmatrix", "datafile", {3, 11, 19, 27}, Written());
  TMemoryStream* R = nullptr;
  D.SaveToStream(R, 0, 0, 0, 0);
  D.SaveToStream(R, 1, 2, 2, 3);
  // 4 reads the records from memory and 5 from a file stream; 12, 20 and 29 add AdjustMatrixSize,
  // sparse start, or both.
  Seed("intmatrix", "records", {4, 5, 12, 20, 29}, StreamBytes(*R));
  delete R;
  D.StoreSparseMat(Scratch());
  Seed("intmatrix_sparse", "from-dense", {0}, Written());
  TIntMatrix Sp(nullptr, 3);
  Sp.SetElem(2, 5, 9);
  Sp.SetElem(1, 1, -4);
  // Column 7 lies past the columns set before it, so the stored sparse file covers entries written
  // out of column order.
  Sp.SetElem(7, 2, 1);
  Sp.SetDataID("sp");
  Sp.StoreSparseMat(Scratch());
  Seed("intmatrix_sparse", "sparse", {0}, Written());

  TMat3D C;
  C.Resize(2, 2, 3);
  for (int z = 1; z <= 3; ++z) C.SetElem(1, 2, z, z / 3.0);
  C.SaveAsXMLFile(Scratch(), "a");
  Seed("mat3d_xml", "file", {0, 1, 2, 4}, Written());

  TMat4D Q;
  Q.Resize(2, 2, 1, 3);
  for (int t = 1; t <= 3; ++t) Q.SetElem(1, 2, 1, t, t * 1.5);
  Q.SetDataID("q");
  Q.SaveAsXMLFile(Scratch(), "q");
  Seed("mat4d_xml", "file", {0, 1, 2}, Written());
  Q.SaveBinary(Scratch(), 0, 0);
  // Slot selections: all, 2..3, 3..3, 4 (beyond the file).
  Seed("mat4d_binary", "three-slots", {0, 3 | (4 << 3), 4 | (4 << 3), 5}, Written());
  // A larger array saved and then appended once, so the file holds more than one block; option 2 |
  // (2 << 3) selects slots 1..1.
  Q.Resize(8, 8, 8, 1);
  Q.SaveBinary(Scratch(), 0, 0);
  Q.AppendToBinaryFile(Scratch(), 0, 0);
  Seed("mat4d_binary", "appended", {0, 2 | (2 << 3)}, Written());
}

void Tables() {
  TDataTable T;
  T.Resize(3, 4);
  T.SetComment("seed table");
  for (int c = 1; c <= 3; ++c) {
    T.SetColName(c, "col " + std::to_string(c));
    T.SetColAttrib(c, c * 3);
    for (int r = 1; r <= 4; ++r) T.SetElem(c, r, c * 0.5 - r);
  }
  for (int r = 1; r <= 4; ++r) {
    // Row names holding a double quote, so each export must write the quote in its own way and the
    // readers must undo it.
    T.SetRowName(r, "row\"" + std::to_string(r));
    T.SetRowAttrib(r, -r);
  }
  T.SetMScaleType(3, TMScaleType::stNominal);
  T.AddNominalID(3, "low");
  T.AddNominalID(3, "high");
  T.SetCellState(2, 2, 2);
  T.ExportAsASC(Scratch(), 3);
  const std::string Asc = Written();
  // 0-2 pick file, stream and clipboard for ImportASC, 4-6 the same sources for ReadFromASC; 4 |
  // (1 << 3) | (2 << 5) gives PosX 1 and PosY 2, and 4 | 128 sets ReplaceIDs.
  Seed("datatable_asc", "table", {0, 1, 2, 4, 5, 6, 4 | (1 << 3) | (2 << 5), 4 | 128}, Asc);
  Seed("asc_header", "table", {0}, Asc);
  // Delimiter ordinals 0-4; each file is seeded with its own ordinal and with ordinal 4, with both
  // header bits (8 | 16) for the files written with headers.
  for (int D = 0; D <= 4; ++D) {
    const std::string Name = "csv" + std::to_string(D);
    T.ExportAsCSV(Scratch(), 4, static_cast<TCSVDelimiters>(D), true, true, true, true);
    Seed("datatable_csv", Name + "-all", {D | 8 | 16, 4 | 8 | 16}, Written());
    T.ExportAsCSV(Scratch(), 4, static_cast<TCSVDelimiters>(D), false, false);
    Seed("datatable_csv", Name + "-bare", {D, 4}, Written());
    Seed("tool_input", Name, {0, 128, 128 | 4, 128 | 8}, Written());
  }
  Seed("tool_input", "asc", {2}, Asc);
  T.SaveAsXMLFile(Scratch(), 6, "a");
  Seed("datatable_xml", "file", {0, 1, 2, 4}, Written());
  Seed("tool_input", "xml", {3}, Written());
  TMemoryStream X;
  T.WriteToXMLStream(&X, false, -1, "b");
  T.WriteToXMLStream(&X, false, 2, "a");
  const std::string Two = StreamBytes(X);
  Seed("datatable_xml", "two", {0, 4, 3 | (2 << 3), 7 | (2 << 3)}, Two);

  TKohonen K;
  K.SetSizeX(3);
  K.SetSizeY(2);
  TMatrix Data;
  Data.Resize(2, 5);
  for (int r = 1; r <= 5; ++r) {
    Data.SetElem(1, r, r);
    Data.SetElem(2, r, r * r);
  }
  K.SetTrainData(&Data);
  K.StandardizeData();
  K.SetNrOfTrnSteps(4);
  K.Trainit();
  K.SetComment("seed map");
  K.SaveAsXMLFile(Scratch(), "a");
  Seed("kohonen_xml", "map", {0, 1, 2, 4}, Written());

  TCurveFit F;
  for (int i = 1; i <= 6; ++i) F.EnterStatValue(i * 0.5, i * i - 2.0);
  F.ExportAsASC(Scratch(), "", 4);
  Seed("curvefit_asc", "pairs", {0}, Written());
  Seed("asc_header", "pairs", {0}, Written());
}

void Texts() {
  // Option byte = position + 2; body = text, or text NUL pattern.
  const std::string Texts[] = {Hex(-1, 8),          Octal(8, 3) + " x",   Bin(5, 6),
                               "  -2147483648",     strf(-1234.5678, 12, -2), EEngStr(4700, -2),
                               DegreeToStr(12.5125, TDegreeFormat::dfDegMinSec, 2),
                               DegreeToStr(-0.5, TDegreeFormat::dfDegMin, 1),
                               "1,5e-3",            FPNumToHex(1.0)};
  int k = 0;
  // Option bytes 3 and 4 start the scan at positions 1 and 2; 3 also sets bit 0, the Flag of the
  // scanners.
  for (const std::string& Text : Texts) Seed("scanners", "text" + std::to_string(k++), {3, 4}, Text);
  // The explicit length keeps the text to its 19 characters before the NUL that separates it from
  // the date pattern.
  Seed("scanners", "date", {3}, std::string("13.12.2026 06:30:15", 19) + '\0' + "dd.mm.yyyy hh:nn:ss");
  // The length 11 counts the bytes of the text, where the multibyte character takes two.
  Seed("scanners", "month", {3}, std::string("4 M\xC3\xA4rz 99", 11) + '\0' + "d mmmm yy");

  // What users feed the tool: quoting, a byte order mark, missing markers, CR LF lines,
  // a text column and a row-name column.
  const std::string Csv[] = {"a,b\n1,2\n3,NA\n", "\xEF\xBB\xBFx;y\r\n1,5;2\r\n;-3e2\r\n",
                             "name,\"v, w\"\n\"he said \"\"hi\"\"\",1\nb,\n", "1\t2\t3\n4\t5\t6\n",
                             ",p|q\nr1,1|2\nr2,3|n/a\n"};
  k = 0;
  for (const std::string& Text : Csv) Seed("tool_input", "text" + std::to_string(k++), {0, 128, 128 | 8}, Text);
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument is accepted; anything else prints the usage and exits with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  Root = argv[1];
  // Created first, since the scratch file every writer fills lives directly inside it.
  fs::create_directories(Root);
  Vectors();
  Matrices();
  Tables();
  Texts();
  // The scratch file is removed so the output folder holds only the target folders.
  fs::remove(Scratch());
  return 0;
}
