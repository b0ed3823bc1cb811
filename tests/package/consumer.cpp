// A minimal program built against the installed package.
#include "nuv/nuvcalqpack.h"

#include <cstdio>

int main() {
  nuv::TVector v;
  v.Resize(3);
  v.SetElem(2, 1.5);
  std::printf("%d %s\n", v.NrOfElem(), v.CRCofData().c_str());
  return v.Elem(2) == 1.5 ? 0 : 1;
}
