// A first program: a vector and a matrix, their 1-based indices, a few statistics,
// linear algebra, ownership and errors.
#include "guide.h"
#include "nuv/nuvcalqpack.h"

using guide::Check;
using guide::Near;

int main() {
  using namespace nuv;

  // [vector]
  TVector v;     // a component without owner: one element, 0.0
  v.Resize(5);   // elements 1..5
  for (int i = 1; i <= 5; ++i) v.SetElem(i, 10.0 * i);
  Check(v.Elem(1) == 10 && v.Elem(5) == 50, "indices run from 1 to NrOfElem");
  Check(v.Elem(0) == 0 && v.Elem(6) == 0, "reads outside give 0");
  v.SetElem(6, 99);  // a write outside is ignored
  Check(v.NrOfElem() == 5, "the vector keeps its size");

  double Mean = 0, Variance = 0;
  v.MeanVar(0, 0, Mean, Variance);  // a range (0, 0) means all elements
  Near(Mean, 30, 1e-12, "mean");
  Near(Variance, 250, 1e-12, "variance (n - 1 in the denominator)");
  Near(v.Sum(2, 4), 90, 0, "sum of elements 2..4");
  v.SortElems(false, 0, 0);  // descending
  Check(v.Elem(1) == 50, "sorted descending");
  Check(v.CRCofData().size() == 64, "check sum: eight CRC-32 registers in hex");
  // [vector]

  // [matrix]
  TMatrix A;
  A.Resize(2, 2);  // columns, rows
  A.SetElem(1, 1, 4);  // Elem(column, row)
  A.SetElem(2, 1, 7);
  A.SetElem(1, 2, 2);
  A.SetElem(2, 2, 6);  // A = [4 7; 2 6]
  Near(A.Determinant(), 10, 1e-12, "determinant");
  TMatrix Inverse;
  Inverse.Clone(&A);
  Check(Inverse.Invert(), "inverted");
  TMatrix Product;
  A.Multiply(&Inverse, &Product);
  Near(Product.Elem(1, 1), 1, 1e-12, "A * inverse(A): element (1, 1)");
  Near(Product.Elem(2, 1), 0, 1e-12, "A * inverse(A): element (2, 1)");
  // [matrix]

  // [ownership]
  {
    TComponent Owner;
    auto* Owned = new TVector(&Owner);  // deleted by its owner
    Owned->SetName("samples");
    Check(Owner.ComponentCount() == 1, "the owner knows its component");
  }  // Owner's destructor deletes the vector
  // [ownership]

  // [errors]
  // Failures raise exceptions derived from ENUVError, each module its own class; the
  // message says what is wrong and, for a component, which one.
  TVector Short;
  Short.SetName("Short");
  Short.Resize(3);
  try {
    Short.DotProduct(&v);  // 3 elements against 5
    Check(false, "no exception");
  } catch (const ENUVVectorError& E) {
    Check(E.Message() == "Component \"Short\": vectors have different dimensions", std::string("message: ") + E.what());
  }
  // [errors]

  return guide::Result();
}
