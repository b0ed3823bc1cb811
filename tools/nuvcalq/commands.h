// File: tools/nuvcalq/commands.h
// The command families of nuvcalq; each adds its subcommands to the application.
#pragma once

#include "common.h"
#include "svg.h"

namespace nuvcalq {

void AddDescribeCommands(CLI::App& App, CommonOptions& O);   // describe, hist
void AddCorrCommand(CLI::App& App, CommonOptions& O);        // corr
void AddTestCommand(CLI::App& App, CommonOptions& O);        // test
void AddPcaCommand(CLI::App& App, CommonOptions& O);         // pca
void AddClusterCommands(CLI::App& App, CommonOptions& O);    // kmeans, hclust
void AddFitCommand(CLI::App& App, CommonOptions& O);         // fit
void AddSignalCommands(CLI::App& App, CommonOptions& O);     // smooth, fft, wavelet
void AddGeometryCommands(CLI::App& App, CommonOptions& O);   // hull
void AddSomCommand(CLI::App& App, CommonOptions& O);         // som
void AddConvertCommand(CLI::App& App, CommonOptions& O);     // convert

// Writes the picture to --plot when one was asked for.
void SavePicture(const svg::Canvas& C, const CommonOptions& O);

// Sorted copy statistics shared by describe and the box plots of the group tests.
struct Summary {
  std::size_t N = 0;
  double Mean = 0, Sd = 0, Min = 0, Q1 = 0, Median = 0, Q3 = 0, Max = 0, Skewness = 0, Kurtosis = 0;
  double WhiskerLo = 0, WhiskerHi = 0;   // the extreme values within 1.5 IQR of the box
  std::vector<double> Outliers;          // values beyond the whiskers (at most 400)
};
// Mean and variance (TVector::MeanVar), sample skewness and excess kurtosis
// (TVector::SkewKurtSample) and quartiles by linear interpolation at (n - 1) p (the rule
// of TVector::Percentile) on one sorted copy of the values. Sd needs 3 values and the
// shape measures 4 (NaN below).
Summary Summarise(const std::vector<double>& Values);

// Box plots of named samples on a shared axis into Area.
void BoxPlots(svg::Canvas& C, svg::Box Area, const std::string& Title, const std::vector<std::string>& Names,
              const std::vector<Summary>& Boxes, const std::string& YLabel);

// Principal components of the columns of M (rows = objects) by CalcPrincComp on the
// covariance (Corr false) or correlation matrix, with progress and abort. Shares are
// the normalised eigenvalues, descending; each loading vector has its largest component
// positive. Throws Interrupted or DataError.
struct Components {
  std::vector<double> Shares;
  std::vector<std::vector<double>> Loadings;   // [component][variable]
  std::vector<double> Mean, Scale;             // scores: ((x - Mean) / Scale) . loading
};
Components PrincipalComponents(nuv::TMatrix& M, bool Corr, const std::string& Source);
std::vector<double> ComponentScores(const Components& P, const nuv::TMatrix& M, std::size_t Component);

}  // namespace nuvcalq
