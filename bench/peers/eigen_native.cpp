// Eigen's matrix product compiled for the build machine's own instruction set
// (-march=native, so with its fused multiply-add): the peer that the portable
// library is measured against in the speed table.
#include <Eigen/Dense>

// C = A * B for n x n column-major arrays.
__attribute__((visibility("default"))) void EigenNativeMultiply(const double* A, const double* B, double* C, int n) {
  Eigen::Map<const Eigen::MatrixXd> MA(A, n, n), MB(B, n, n);
  Eigen::Map<Eigen::MatrixXd> MC(C, n, n);
  MC.noalias() = MA * MB;
}
