// File: python/src/statis.cpp
// Special functions and distributions (vectorised over NumPy arrays), hypothesis
// tests, TRandGen and TCrossValidator.
#include "common.h"

namespace nuvpy {

namespace {

// OnModelCreateRequest: Handler(sender, PercentDone, ObjectList) returns whether a
// model was built.
struct ModelCreateFn : PyFn {
  using PyFn::PyFn;
  // Adapts the library's create-model event to a Python call: the object list goes out as an int
  // array, and the handler's answer is written to Success.
  void operator()(nuv::TObject* Sender, int Percent, const nuv::TIntArray& Objects, bool& Success) const {
    // Success receives whatever Call returns from the lambda, so the handler's truth value is the
    // only thing the event reports back.
    Success = Call([&](const py::object& Fn) {
      // The array_t constructor, given a count and a pointer but no base object, copies the
      // indices. The handler may therefore keep ObjectList after the call and cannot alter the
      // library's array.
      py::array_t<int> List(static_cast<py::ssize_t>(Objects.size()), Objects.data());
      // py::bool_ applies Python truthiness. None, 0 or an empty list mean failure; any truthy
      // return means success.
      return py::bool_(Fn(SenderObject(Sender), Percent, List)).cast<bool>();
    });
  }
};

// OnModelApplyRequest: Handler(sender, PercentDone, Predictors) returns the predicted
// responses, one per response column.
struct ModelApplyFn : PyFn {
  using PyFn::PyFn;
  // Response arrives already sized by the library, and the handler's output must have exactly that
  // length.
  void operator()(nuv::TObject* Sender, int Percent, const nuv::TDoubleArray& Predictors,
                  nuv::TDoubleArray& Response) const {
    Call([&](const py::object& Fn) {
      // Predictors are copied into a new array the same way ObjectList is above.
      py::array_t<double> X(static_cast<py::ssize_t>(Predictors.size()), Predictors.data());
      // The handler's return value is converted with DoubleArray before its length is compared.
      auto Y = DoubleArray(Fn(SenderObject(Sender), Percent, X));
      // For example, with Response sized 3, a handler returning 2 values raises value_error
      // "OnModelApplyRequest: expected 3 responses, got 2".
      if (static_cast<size_t>(Y.size()) != Response.size()) {
        throw py::value_error("OnModelApplyRequest: expected " + std::to_string(Response.size()) + " responses, got " +
                              std::to_string(Y.size()));
      }
      // Copying happens only after the length check, so a mismatched result leaves Response
      // untouched.
      std::copy(Y.data(), Y.data() + Y.size(), Response.begin());
    });
  }
};

// OnCheckAbort: Handler(sender) returns True to stop the run (None leaves it going).
struct CheckAbortFn : PyFn {
  using PyFn::PyFn;
  // Abort comes in with the library's current value and is changed only when the handler returns
  // something other than None.
  void operator()(nuv::TObject* Sender, bool& Abort) const {
    Call([&](const py::object& Fn) {
      py::object R = Fn(SenderObject(Sender));
      // A non-None value replaces Abort with its truth value, so returning False clears a flag
      // that was true on entry.
      if (!R.is_none()) Abort = py::bool_(R).cast<bool>();
    });
  }
};

// Forwards the density estimator's progress (step and percent) to the Python callable. Whatever
// the callable returns is discarded.
struct ProbDensityFn : PyFn {
  using PyFn::PyFn;
  void operator()(nuv::TObject* Sender, double Step, double Percent) const {
    Call([&](const py::object& Fn) { Fn(SenderObject(Sender), Step, Percent); });
  }
};

// Fills a TBitFld from an array-like, with element i becoming bit i.
void BitsFrom(py::handle A, nuv::TBitFld& Bits) {
  // numpy.asarray with dtype bool converts the input first. The c_style and forcecast flags then
  // give a contiguous bool buffer that data() can index directly.
  py::array_t<bool, py::array::c_style | py::array::forcecast> B =
      py::module_::import("numpy").attr("asarray")(A, "bool");
  // Any rank other than 1 raises value_error before the bit field is touched.
  if (B.ndim() != 1) throw py::value_error("RunsTest: expected a 1-D array of bits");
  Bits.SetSize(static_cast<int>(B.size()) - 1);
  // Bits are 0-based here, unlike the 1-based indices used by the vector bindings.
  for (py::ssize_t i = 0; i < B.size(); ++i) Bits.SetBit(static_cast<int>(i), B.data()[i]);
}

}  // namespace

// Registers the statistics bindings: vectorised scalar functions, significance-level enums,
// hypothesis tests, TRandGen, TCrossValidator and the PLS comment reader.
void InitStatis(py::module_& m) {
  // Scalar functions, vectorised: f(x) with NumPy broadcasting.
  m.def("nDistriDensity", py::vectorize(&nuv::nDistriDensity), py::arg("x"),
        "Standard normal density.\n\nArgs: x.\nReturns: float or ndarray.");
  // py::vectorize lets each argument be a scalar or an array. Arrays broadcast against each other,
  // and all-scalar input returns a plain number instead of an array.
  m.def("nDistriIntegral", py::vectorize(&nuv::nDistriIntegral), py::arg("x"),
        "Standard normal distribution function P(X <= x) (relative accuracy about 1e-8).\n\n"
        "Args: x.\nReturns: float or ndarray.");
  m.def("nDistriQuantile", py::vectorize(&nuv::nDistriQuantile), py::arg("p"),
        "Standard normal quantile (0 for p outside (0, 1)).\n\nArgs: p.\nReturns: float or ndarray.");
  // All three arguments broadcast, so an array of alpha with scalar sigma and n gives one half
  // width per alpha.
  m.def("ConfidenceInterval", py::vectorize(&nuv::ConfidenceInterval), py::arg("alpha"), py::arg("sigma"), py::arg("n"),
        "Half width of the two-sided confidence interval of a mean.\n\nArgs: alpha, sigma, n.\n"
        "Returns: float or ndarray.");
  m.def("WeibullDensity", py::vectorize(&nuv::WeibullDensity), py::arg("x"), py::arg("shape"), py::arg("scale"),
        "Weibull density.\n\nArgs: x, shape, scale.\nReturns: float or ndarray.");
  // The four arguments broadcast together. A StatisError raised for any element propagates, so the
  // whole call fails rather than returning a partial array.
  m.def("HyperGeoDistriDensity", py::vectorize(&nuv::HyperGeoDistriDensity), py::arg("p"), py::arg("npop"),
        py::arg("nsample"), py::arg("k"),
        "Hypergeometric probability of k successes (StatisError for invalid parameters).\n\n"
        "Args: p, npop, nsample, k.\nReturns: float or ndarray.");
  m.def("chi2DistriIntegral", py::vectorize(&nuv::chi2DistriIntegral), py::arg("x"), py::arg("df"),
        "Chi-square distribution function P(X <= x).\n\nArgs: x, df.\nReturns: float or ndarray.");
  m.def("Chi2DistriDensity", py::vectorize(&nuv::Chi2DistriDensity), py::arg("x"), py::arg("df"),
        "Chi-square density.\n\nArgs: x, df.\nReturns: float or ndarray.");
  m.def("chi2DistriQuantile", py::vectorize(&nuv::chi2DistriQuantile), py::arg("p"), py::arg("df"),
        "Chi-square quantile.\n\nArgs: p, df.\nReturns: float or ndarray.");
  m.def("FDistriIntegral", py::vectorize(&nuv::FDistriIntegral), py::arg("x"), py::arg("df1"), py::arg("df2"),
        "F distribution function P(X <= x).\n\nArgs: x, df1, df2.\nReturns: float or ndarray.");
  m.def("FDistriDensity", py::vectorize(&nuv::FDistriDensity), py::arg("x"), py::arg("df1"), py::arg("df2"),
        "F density.\n\nArgs: x, df1, df2.\nReturns: float or ndarray.");
  m.def("FDistriQuantile", py::vectorize(&nuv::FDistriQuantile), py::arg("p"), py::arg("df1"), py::arg("df2"),
        "F quantile.\n\nArgs: p, df1, df2.\nReturns: float or ndarray.");
  m.def("tDistriIntegral", py::vectorize(&nuv::tDistriIntegral), py::arg("t"), py::arg("df"),
        "Student t distribution function P(T <= t).\n\nArgs: t, df.\nReturns: float or ndarray.");
  m.def("tDistriDensity", py::vectorize(&nuv::tDistriDensity), py::arg("t"), py::arg("df"),
        "Student t density.\n\nArgs: t, df.\nReturns: float or ndarray.");
  m.def("tDistriQuantile", py::vectorize(&nuv::tDistriQuantile), py::arg("p"), py::arg("df"),
        "Student t quantile.\n\nArgs: p, df.\nReturns: float or ndarray.");
  m.def("UDistriIntegral", py::vectorize(&nuv::UDistriIntegral), py::arg("u"), py::arg("n1"), py::arg("n2"),
        "Mann-Whitney U distribution function P(U <= u) (exact while n1 n2 <= 10000).\n\n"
        "Args: u, n1, n2.\nReturns: float or ndarray.");
  m.def("UDistriDensity", py::vectorize(&nuv::UDistriDensity), py::arg("u"), py::arg("n1"), py::arg("n2"),
        "Mann-Whitney probability P(U = u).\n\nArgs: u, n1, n2.\nReturns: float or ndarray.");
  // The argument order differs from UDistriIntegral and UDistriDensity: the sample sizes come
  // first and the probability last.
  m.def("UDistriQuantile", py::vectorize(&nuv::UDistriQuantile), py::arg("n1"), py::arg("n2"), py::arg("p"),
        "The smallest u with P(U <= u) >= p.\n\nArgs: n1, n2, p.\nReturns: float or ndarray.");
  m.def("ShapiroWilkIntegral", py::vectorize(&nuv::ShapiroWilkIntegral), py::arg("w"), py::arg("n"), py::arg("n1"),
        "P(W <= w) of the Shapiro-Wilk statistic (Royston 1995).\n\nArgs: w, n, n1.\nReturns: float or ndarray.");
  m.def("LnGamma", py::vectorize(&nuv::LnGamma), py::arg("x"),
        "ln Gamma(x) (Lanczos; 0 for x <= 0).\n\nArgs: x.\nReturns: float or ndarray.");
  m.def("LnBeta", py::vectorize(&nuv::LnBeta), py::arg("a"), py::arg("b"),
        "ln B(a, b).\n\nArgs: a, b.\nReturns: float or ndarray.");
  // The function returns int, so a vectorised call yields an integer array rather than a float
  // one.
  m.def("BinomCoeff", py::vectorize(&nuv::BinomCoeff), py::arg("n"), py::arg("k"),
        "Binomial coefficient (saturates at 2147483647).\n\nArgs: n, k.\nReturns: int or ndarray.");
  m.def("LnBinomCoeff", py::vectorize(&nuv::LnBinomCoeff), py::arg("n"), py::arg("k"),
        "ln of the binomial coefficient (-1 for invalid arguments).\n\nArgs: n, k.\nReturns: float or ndarray.");
  m.def("IncompleteGamma", py::vectorize(&nuv::IncompleteGamma), py::arg("x"), py::arg("a"),
        "Regularised lower incomplete gamma function P(a, x).\n\nArgs: x, a.\nReturns: float or ndarray.");
  m.def("IncompleteBeta", py::vectorize(&nuv::IncompleteBeta), py::arg("x"), py::arg("a"), py::arg("b"),
        "Regularised incomplete beta function I_x(a, b).\n\nArgs: x, a, b.\nReturns: float or ndarray.");
  m.def("Erf", py::vectorize(&nuv::Erf), py::arg("x"), "Error function.\n\nArgs: x.\nReturns: float or ndarray.");
  m.def("ErfApprox", py::vectorize(&nuv::ErfApprox), py::arg("x"),
        "Error function, rational approximation (absolute error about 1.2e-7).\n\nArgs: x.\n"
        "Returns: float or ndarray.");
  // Unlike its neighbours, this is not wrapped in py::vectorize, so only scalar arguments are
  // accepted.
  m.def("CalcFishQ", &nuv::CalcFishQ, py::arg("m1"), py::arg("m2"), py::arg("s1"), py::arg("s2"),
        "Fisher's separation quotient (m2 - m1)^2 / (s1^2 + s2^2).\n\nReturns: float.");
  m.def("FisherTransform", py::vectorize(&nuv::FisherTransform), py::arg("r"),
        "Fisher's z of a correlation coefficient (StatisError outside (-1, 1)).\n\nArgs: r.\n"
        "Returns: float or ndarray.");
  m.def("FisherTransformInv", py::vectorize(&nuv::FisherTransformInv), py::arg("z"),
        "The inverse of Fisher's z.\n\nArgs: z.\nReturns: float or ndarray.");

  // Without export_values, these names are reachable only as TSignifLevel.Dot05 and so on, not at
  // module level.
  py::enum_<nuv::TSignifLevel>(m, "TSignifLevel", "Levels 0.20, 0.15, 0.10, 0.05, 0.01.")
      .value("Dot20", nuv::TSignifLevel::Dot20)
      .value("Dot15", nuv::TSignifLevel::Dot15)
      .value("Dot10", nuv::TSignifLevel::Dot10)
      .value("Dot05", nuv::TSignifLevel::Dot05)
      .value("Dot01", nuv::TSignifLevel::Dot01);
  // This enum is not exported to module level either; NumericSigLevel below is the numeric table
  // its docstring points to.
  py::enum_<nuv::TSignifLevelEx>(m, "TSignifLevelEx", "Levels 0.001 .. 0.5 (see NumericSigLevel).")
      .value("Dot001", nuv::TSignifLevelEx::Dot001)
      .value("Dot002", nuv::TSignifLevelEx::Dot002)
      .value("Dot005", nuv::TSignifLevelEx::Dot005)
      .value("Dot010", nuv::TSignifLevelEx::Dot010)
      .value("Dot020", nuv::TSignifLevelEx::Dot020)
      .value("Dot050", nuv::TSignifLevelEx::Dot050)
      .value("Dot100", nuv::TSignifLevelEx::Dot100)
      .value("Dot200", nuv::TSignifLevelEx::Dot200)
      .value("Dot500", nuv::TSignifLevelEx::Dot500);
  // The library table is copied once, when the module is initialised. Changing the Python copy has
  // no effect on the library.
  m.attr("NumericSigLevel") = py::cast(std::vector<double>(nuv::NumericSigLevel.begin(), nuv::NumericSigLevel.end()));
  // export_values makes ttPaired, ttHomoScedastic and ttHeteroScedastic usable at module level as
  // well.
  py::enum_<nuv::TtTestVersion>(m, "TtTestVersion", "Paired, pooled-variance or Welch t-test.")
      .value("ttPaired", nuv::TtTestVersion::ttPaired)
      .value("ttHomoScedastic", nuv::TtTestVersion::ttHomoScedastic)
      .value("ttHeteroScedastic", nuv::TtTestVersion::ttHeteroScedastic)
      .export_values();

  // These test helpers bind the library functions directly without vectorize, so n, d and level
  // must be single values.
  m.def("KSPValue", &nuv::KSPValue, py::arg("n"), py::arg("d"),
        "Upper tail P(D_n >= d) of the one-sample Kolmogorov-Smirnov statistic.\n\nReturns: float.");
  m.def("KolmogSmir1SampleTestStat", &nuv::KolmogSmir1SampleTestStat, py::arg("n"), py::arg("level"),
        "Tabulated critical value of D.\n\nArgs: n (int), level (TSignifLevel).\nReturns: float.");
  m.def("KSQuantile", &nuv::KSQuantile, py::arg("n"), py::arg("level"),
        "Critical value of D refined against KSPValue.\n\nArgs: n, level (TSignifLevel).\nReturns: float.");
  m.def("LillieforsPValue", &nuv::LillieforsPValue, py::arg("n"), py::arg("d"),
        "p-value of the Lilliefors statistic (-1 for n < 6).\n\nReturns: float.");
  m.def("LillieforsQuantile", &nuv::LillieforsQuantile, py::arg("n"), py::arg("alpha"),
        "Critical value of the Lilliefors statistic.\n\nReturns: float.");

  m.def("DeanDixonCriticalValues", &nuv::DeanDixonCriticalValues, py::arg("n"), py::arg("Level"),
        "Critical value of Dean and Dixon's ratio (-1 for n outside 3..100).\n\n"
        "Args: n (int), Level (TSignifLevelEx).\nReturns: float.");
  m.def(
      "DeanDixonTest",
      [](const VectorArg& Data, nuv::TSignifLevelEx Level) {
        // S starts at 0, which is what Statistic reports if the library does not write it.
        double S = 0;
        // NoGIL receives an empty object list here, whereas the FFT, wavelet and Execute bindings
        // pass the objects they work on.
        const int Ix = NoGIL({}, [&] { return nuv::DeanDixonTest(Data.get(), Level, S); });
        // NamedResult gives a callable for a result type named OutlierTest, filled in the listed
        // field order. GrubbsTest builds the same type, so both outlier tests return alike.
        return NamedResult("OutlierTest", {"Result", "Statistic"})(Ix, S);
      },
      py::arg("Data"), py::arg("Level"),
      "Dean-Dixon outlier test of the smallest and largest value (3..100 values).\n\n"
      "Args: Data (TVector or array-like), Level (TSignifLevelEx).\n"
      "Returns: OutlierTest(Result: index of the outlier or 0, Statistic).");
  m.def("GrubbsCriticalValues", &nuv::GrubbsCriticalValues, py::arg("n"), py::arg("Alpha"), py::arg("TwoSided"),
        "Critical value of Grubbs' statistic.\n\nArgs: n (int), Alpha (float), TwoSided (bool).\nReturns: float.");
  m.def(
      "GrubbsTest",
      [](const VectorArg& Data, double Alpha) {
        double G = 0;
        // This follows the same pattern as DeanDixonTest, with Grubbs' G in the Statistic field.
        const int Ix = NoGIL({}, [&] { return nuv::GrubbsTest(Data.get(), Alpha, G); });
        return NamedResult("OutlierTest", {"Result", "Statistic"})(Ix, G);
      },
      py::arg("Data"), py::arg("Alpha"),
      "Two-sided Grubbs outlier test.\n\nArgs: Data (TVector or array-like), Alpha (float).\n"
      "Returns: OutlierTest(Result: index of the outlier or 0, Statistic: G).");
  m.def(
      "PerformKSNormalityTest",
      [](const VectorArg& Data, bool Sorted) {
        return NoGIL({}, [&] { return nuv::PerformKSNormalityTest(Data.get(), Sorted); });
      },
      py::arg("Data"), py::arg("Sorted") = false,
      "Kolmogorov-Smirnov statistic D against the standard normal distribution. A TVector is sorted\n"
      "in place unless Sorted.\n\nArgs: Data (TVector or array-like), Sorted (bool).\nReturns: D (float).");
  m.def(
      "PerformLillieforsTest",
      [](const VectorArg& Data, bool Sorted) {
        return NoGIL({}, [&] { return nuv::PerformLillieforsTest(Data.get(), Sorted); });
      },
      py::arg("Data"), py::arg("Sorted") = false,
      "Lilliefors statistic (a TVector is standardised and sorted in place).\n\n"
      "Args: Data (TVector or array-like), Sorted (bool).\nReturns: D (float).");
  m.def(
      "ShapiroWilkTest",
      [](const VectorArg& Data, int N1) {
        // W and P start at 1, which is what they show if the test returns an error code without
        // writing them.
        double W = 1, P = 1;
        const int R = NoGIL({}, [&] { return nuv::ShapiroWilkTest(Data.get(), N1, W, P); });
        return NamedResult("ShapiroWilkTest", {"Result", "W", "p"})(R, W, P);
      },
      py::arg("Data"), py::arg("N1") = 0,
      "Shapiro-Wilk normality test (Royston's AS R94).\n\nArgs: Data (TVector or array-like), N1 (int:\n"
      "observed smallest values of a censored sample, 0 for all).\n"
      "Returns: ShapiroWilkTest(Result: 0 or a negative error code, W, p).");
  m.def("WilcoxonSRQuantile", &nuv::WilcoxonSRQuantile, py::arg("n"), py::arg("Alpha"), py::arg("TwoSided"),
        "Critical value of Wilcoxon's signed-rank sum (-1 outside the table).\n\nReturns: float.");
  m.def("ExactRunsTest", &nuv::ExactRunsTest, py::arg("n1"), py::arg("n2"), py::arg("Runs"),
        "P(number of runs <= Runs) for n1 and n2 items of two kinds.\n\nReturns: float.");
  m.def(
      "RunsTest",
      [](py::handle Bits) {
        // The bit field lives only for this call; RunsTest receives its address.
        nuv::TBitFld B;
        BitsFrom(Bits, B);
        // P starts at -1, which is what p shows if RunsTest leaves it unwritten.
        double P = -1;
        // Unlike RunsTestSerial below, this call runs directly, not through NoGIL.
        const bool R = nuv::RunsTest(&B, P);
        return NamedResult("RunsTest", {"Result", "p"})(R, P);
      },
      py::arg("Bits"),
      "Runs test of a sequence of bits.\n\nArgs: Bits (array-like of bool).\n"
      "Returns: RunsTest(Result: p < 0.05, p).");
  m.def(
      "RunsTestSerial",
      [](const VectorArg& Data) {
        double P = -1;
        // Here the library call goes through NoGIL, as the other vector-based tests do.
        const bool R = NoGIL({}, [&] { return nuv::RunsTestSerial(Data.get(), P); });
        return NamedResult("RunsTest", {"Result", "p"})(R, P);
      },
      py::arg("Data"),
      "Runs test on the signs of Data about its median.\n\nArgs: Data (TVector or array-like).\n"
      "Returns: RunsTest(Result: p < 0.05, p).");
  m.def(
      "Anova1F",
      [](const VectorArg& Data, const IntVectorArg& Groups) {
        // Every output starts at 0, so any field the library does not write reads as 0, for
        // instance after a negative result code.
        double SSB = 0, SSW = 0, SST = 0, F = 0;
        int dfB = 0, dfW = 0, dfT = 0;
        const double P =
            NoGIL({}, [&] { return nuv::Anova1F(Data.get(), Groups.get(), SSB, SSW, SST, dfB, dfW, dfT, F); });
        // Result is the library's return value (a p-value or a negative code). The other fields
        // come from the reference outputs in the order listed.
        return NamedResult("Anova1F", {"Result", "SSB", "SSW", "SST", "dfB", "dfW", "dfT", "F"})(P, SSB, SSW, SST, dfB,
                                                                                                 dfW, dfT, F);
      },
      py::arg("Data"), py::arg("Groups"),
      "One-way analysis of variance.\n\nArgs: Data (TVector or array-like), Groups (TIntVector or integer\n"
      "array-like of group labels).\nReturns: Anova1F(Result: p-value or a negative code, SSB, SSW, SST, dfB,\n"
      "dfW, dfT, F).");
  m.def(
      "Perform2SampleTTest",
      [](const VectorArg& D1, const VectorArg& D2, nuv::TtTestVersion Version, bool TwoSided) {
        // All outputs start at 0 and are returned in the same order as the field names given to
        // NamedResult.
        double t = 0, M1 = 0, M2 = 0, S1 = 0, S2 = 0, SE = 0;
        int df = 0;
        const double P = NoGIL({}, [&] {
          return nuv::Perform2SampleTTest(D1.get(), D2.get(), Version, TwoSided, t, M1, M2, S1, S2, SE, df);
        });
        return NamedResult("Perform2SampleTTest", {"Result", "t", "Mean1", "Mean2", "StdDev1", "StdDev2", "StdErrDiff",
                                                   "df"})(P, t, M1, M2, S1, S2, SE, df);
      },
      py::arg("Data1"), py::arg("Data2"), py::arg("Version") = nuv::TtTestVersion::ttHomoScedastic,
      py::arg("TwoSided") = true,
      "Two-sample t-test of the means (paired, pooled or Welch).\n\n"
      "Args: Data1, Data2 (TVector or array-like), Version (TtTestVersion), TwoSided (bool).\n"
      "Returns: Perform2SampleTTest(Result: p-value or -1, t, Mean1, Mean2, StdDev1, StdDev2, StdErrDiff, df).");
  m.def(
      "PerformMannWhitneyUTest",
      [](const VectorArg& D1, const VectorArg& D2, bool TwoSided) {
        double U = 0;
        // U is filled through the reference argument, and the p-value is the return value.
        const double P = NoGIL({}, [&] { return nuv::PerformMannWhitneyUTest(D1.get(), D2.get(), TwoSided, U); });
        return NamedResult("PerformMannWhitneyUTest", {"Result", "U"})(P, U);
      },
      py::arg("Data1"), py::arg("Data2"), py::arg("TwoSided") = true,
      "Mann-Whitney U test (exact without ties and n1 n2 <= 10000, else normal approximation).\n\n"
      "Args: Data1, Data2 (TVector or array-like), TwoSided (bool).\n"
      "Returns: PerformMannWhitneyUTest(Result: p-value, U).");
  m.def(
      "EstimateProbDensity",
      [](const VectorArg& Data, double Low, double High, double Smoothing, double Window, int NumSteps,
         py::object Feedback) {
        // The density vector is created here and owned by the unique_ptr until it is moved into
        // the result.
        auto D = std::make_unique<nuv::TVector>();
        int IxMin = 0, IxMax = 0;
        // Feedback, which may be None, is wrapped into the library callback with ProbDensityFn
        // before the library call starts.
        nuv::TProbDensityFeedback Fb = HandlerFrom<ProbDensityFn, nuv::TProbDensityFeedback>(Feedback);
        NoGIL({}, [&] {
          nuv::EstimateProbDensity(Data.get(), D.get(), Low, High, Smoothing, Window, NumSteps, IxMin, IxMax, Fb);
        });
        // std::move hands ownership of the TVector to the returned result; IxMin and IxMax come
        // back alongside it.
        return NamedResult("EstimateProbDensity", {"Density", "IxMin", "IxMax"})(std::move(D), IxMin, IxMax);
      },
      py::arg("Data"), py::arg("Low"), py::arg("High"), py::arg("Smoothing") = 1.0, py::arg("Window") = 1.0,
      py::arg("NumSteps") = 100, py::arg("Feedback") = py::none(),
      "Adaptive Gaussian kernel density estimate at NumSteps + 1 points from Low to High (a TVector\n"
      "Data is sorted in place).\n\nArgs: Data (TVector or array-like), Low, High, Smoothing, Window (float),\n"
      "NumSteps (int), Feedback (callable(sender, step, percent) or None).\n"
      "Returns: EstimateProbDensity(Density: TVector, IxMin, IxMax).");

  using R = nuv::TRandGen;
  // Every TRandGen method here binds the library member directly, with no conversion or GIL
  // handling in between.
  py::class_<R, nuv::TComponent>(m, "TRandGen",
                                 "Random generator of a user-defined distribution (a shape of Resolution cells\n"
                                 "between LowBorder and HighBorder, drawn by rejection).")
      .def(py::init<>(), "Borders 0 and 0, Resolution 500, uniform shape.")
      .def("LowBorder", &R::LowBorder, "Lower border.\n\nReturns: float.")
      .def("SetLowBorder", &R::SetLowBorder, py::arg("Value"), "Sets the lower border.")
      .def("HighBorder", &R::HighBorder, "Upper border.\n\nReturns: float.")
      .def("SetHighBorder", &R::SetHighBorder, py::arg("Value"), "Sets the upper border.")
      .def("Resolution", &R::Resolution, "Number of cells.\n\nReturns: int.")
      .def("SetResolution", &R::SetResolution, py::arg("Count"),
           "Sets the number of cells (10..4000) and resets the shape to uniform.")
      .def("Probability", &R::Probability, py::arg("Idx"), "Level of cell Idx (0 outside).\n\nReturns: float.")
      .def("SetProbability", &R::SetProbability, py::arg("Idx"), py::arg("Value"),
           "Sets the level of cell Idx (clamped to [0, 1]).")
      .def("Lambda", &R::Lambda, py::arg("ix"), "Start of cell ix.\n\nReturns: float.")
      .def("IndexOfLambda", &R::IndexOfLambda, py::arg("Lambda"), "The cell holding Lambda.\n\nReturns: int.")
      .def("Random", &R::Random, "One random number of the distribution.\n\nReturns: float.")
      .def("Normalize", &R::Normalize, "Maps the levels linearly onto [0, 1].")
      .def("Standardize", &R::Standardize, "Divides the levels by the largest.\n\nReturns: bool.")
      .def("NormalDistri", &R::NormalDistri, py::arg("m"), py::arg("s"), "Normal shape.")
      .def("tDistri", &R::tDistri, py::arg("df"), "Student t shape.")
      .def("Chi2Distri", &R::Chi2Distri, py::arg("df"), "Chi-square shape.")
      .def("FDistri", &R::FDistri, py::arg("df1"), py::arg("df2"), "F shape.")
      .def("WeibullDistri", &R::WeibullDistri, py::arg("beta"), py::arg("eta"), "Weibull shape.")
      .def("UniformDistri", &R::UniformDistri, "Uniform shape.");

  using CV = nuv::TCrossValidator;
  // Execute drives the Python handlers: one model build per training set, one apply call per
  // predicted object, and an abort poll after each prediction.
  py::class_<CV, nuv::TComponent>(
      m, "TCrossValidator",
      "Cross validation of any model built and applied by Python handlers over the rows of XMat and YMat.")
      .def(py::init<>(), "SizeTestSet 2, no matrices, no handlers.")
      .def("XMat", &CV::XMat, py::return_value_policy::reference, "The predictor matrix (or None).")
      .def(
          "SetXMat", [](CV& c, nuv::TMatrix* M) { c.SetXMat(M); }, py::arg("Value"), py::keep_alive<1, 2>(),
          "Sets the predictor matrix (kept alive by the validator).")
      .def("YMat", &CV::YMat, py::return_value_policy::reference, "The response matrix (or None).")
      .def(
          "SetYMat", [](CV& c, nuv::TMatrix* M) { c.SetYMat(M); }, py::arg("Value"), py::keep_alive<1, 2>(),
          "Sets the response matrix (kept alive by the validator).")
      .def("SizeTestSet", &CV::SizeTestSet, "Objects per test set.\n\nReturns: int.")
      .def("SetSizeTestSet", &CV::SetSizeTestSet, py::arg("Value"), "Sets the objects per test set.")
      .def(
          "OnModelCreateRequest", [](const CV& c) { return PyFn::Callable<ModelCreateFn>(c.OnModelCreateRequest()); },
          "The model builder, or None.")
      .def(
          "SetOnModelCreateRequest",
          [](CV& c, py::object F) {
            // HandlerFrom wraps the Python callable in ModelCreateFn for the library event. The
            // getter above turns it back into a Python object with PyFn::Callable.
            c.SetOnModelCreateRequest(HandlerFrom<ModelCreateFn, nuv::TOnModelCreateRequestEvent>(F));
          },
          py::arg("Handler"),
          "Sets Handler(sender, PercentDone, ObjectList) -> bool: build a model from the training rows\n"
          "ObjectList (1-based, int32 array) and return whether that succeeded.")
      .def(
          "OnModelApplyRequest", [](const CV& c) { return PyFn::Callable<ModelApplyFn>(c.OnModelApplyRequest()); },
          "The model applier, or None.")
      .def(
          "SetOnModelApplyRequest",
          [](CV& c, py::object F) {
            // This uses the same wrapping with ModelApplyFn, whose length check ties each handler
            // result to the size of the library's Response array.
            c.SetOnModelApplyRequest(HandlerFrom<ModelApplyFn, nuv::TOnModelApplyRequestEvent>(F));
          },
          py::arg("Handler"),
          "Sets Handler(sender, PercentDone, Predictors) -> array-like: predict the responses (one per\n"
          "column of YMat) of one object from its row of XMat.")
      .def(
          "OnCheckAbort", [](const CV& c) { return PyFn::Callable<CheckAbortFn>(c.OnCheckAbort()); },
          "The abort poll, or None.")
      .def(
          "SetOnCheckAbort",
          [](CV& c, py::object F) { c.SetOnCheckAbort(HandlerFrom<CheckAbortFn, nuv::TOnCheckAbortEvent>(F)); },
          py::arg("Handler"), "Sets Handler(sender) -> bool, polled after every prediction; True stops the run.")
      .def("IsExecuting", &CV::IsExecuting, "True while Execute runs.\n\nReturns: bool.")
      .def("RMSEP", &CV::RMSEP, py::arg("ix"), "Prediction error of response column ix (-1 when void).")
      .def("TPRate", &CV::TPRate, py::arg("ix"), "True positive rate of response column ix.")
      .def("FPRate", &CV::FPRate, py::arg("ix"), "False positive rate of response column ix.")
      .def(
          "Execute",
          [](CV& c) {
            // Execute runs through NoGIL with both matrices named, and each handler call made
            // during the run goes through PyFn::Call.
            return NoGIL({c.XMat(), c.YMat()}, [&] { return c.Execute(); });
          },
          "Runs the cross validation (StatisError when matrices or handlers are missing).\n\n"
          "Returns: bool, False when OnCheckAbort stopped it.");
  // Only the comment of a PLS model file is read, and it is returned as a Python str.
  m.def(
      "LoadPLSModelComment",
      [](const std::string& Name) {
        // C starts empty and is returned as the library left it.
        std::string C;
        nuv::LoadPLSModelComment(Name, C);
        return C;
      },
      py::arg("FName"), "The comment (first line) of a PLS model file.\n\nReturns: str.");
}

}  // namespace nuvpy
