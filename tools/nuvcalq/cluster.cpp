// File: tools/nuvcalq/cluster.cpp
// kmeans (sizes, centres, within-cluster sum of squares, assignment; the first two
// principal components coloured by cluster) and hclust (merge table, memberships at a
// cut; dendrogram).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>

#include "commands.h"
#include "nuv/base/Strings.h"
#include "nuv/math2/clustering.h"
#include "nuv/matrix/TIntMatrix.h"
#include "progress.h"

namespace nuvcalq {

namespace {

// Filled from the kmeans options in AddClusterCommands and read by RunKMeans. K stays 0 only until
// parsing, because -k is required and checked to lie in 1..100000; Restarts is at least 1.
struct KMeansOptions {
  int K = 0;
  int Seed = 1;
  int Restarts = 1;
  bool Standardize = false;
} KOpt;

// Clusters the complete rows of the selected columns, keeps the best of several seeded runs, then
// reports centres, sizes, the sum of squares and every row's cluster, and optionally draws a
// picture.
void RunKMeans(const CommonOptions& O) {
  const Dataset D = LoadInput(O);
  const auto Cols = SelectColumns(D, O.Columns);
  nuv::TMatrix M;
  std::vector<std::size_t> Kept;
  const std::size_t Skipped = NumericBlock(D, Cols, M, &Kept);
  // Matrices here are read as Elem(column, row), both 1-based, so n counts the kept rows and m the
  // selected columns.
  const int n = M.NrOfRows(), m = M.NrOfColumns(), K = KOpt.K;
  // K is at least 1 from the option check, so this cast cannot wrap; asking for more clusters than
  // complete rows is a data error.
  if (static_cast<std::size_t>(K) > Kept.size())
    throw DataError(D.Source + ": " + std::to_string(K) + " clusters need at least as many rows, the data have " +
                    std::to_string(Kept.size()));
  // Optional z-scores; the centres are reported in the data's units.
  std::vector<double> Mean(static_cast<std::size_t>(m), 0.0), Sd(static_cast<std::size_t>(m), 1.0);
  // Z is what gets clustered. Without --standardize it equals M, and Mean 0 and Sd 1 make the
  // back-transform of the centres an identity.
  nuv::TMatrix Z;
  Z.Assign(&M);
  if (KOpt.Standardize) {
    for (int c = 1; c <= m; ++c) {
      double s = 0, q = 0;
      for (int r = 1; r <= n; ++r) s += M.Elem(c, r);
      const double Mu = s / n;
      for (int r = 1; r <= n; ++r) q += (M.Elem(c, r) - Mu) * (M.Elem(c, r) - Mu);
      // This is the sample standard deviation (n - 1). With one row, or a constant column, S is 0
      // and Sd falls back to 1, so the column becomes all zeros instead of dividing by zero. For
      // example, values 2, 4, 6 give Mu 4, q 8, S 2 and z-scores -1, 0, 1.
      const double S = n > 1 ? std::sqrt(q / (n - 1)) : 0;
      Mean[static_cast<std::size_t>(c - 1)] = Mu;
      Sd[static_cast<std::size_t>(c - 1)] = S > 0 ? S : 1;
      for (int r = 1; r <= n; ++r) Z.SetElem(c, r, (M.Elem(c, r) - Mu) / Sd[static_cast<std::size_t>(c - 1)]);
    }
  }
  nuv::TMatrix Centres, BestCentres;
  nuv::TIntVector Assign, Sizes;
  std::vector<int> SizesV, AssignV;
  // Any finite sum of squares beats this, so the first run is always kept.
  double Best = INFINITY;
  bool BestFilled = false;
  {
    // Random first centres may coincide and leave a cluster empty: such a run does not
    // count, and further seeds are tried (at most MaxExtra of them). Only when every run
    // leaves a cluster empty (fewer distinct rows than clusters) is the best of them kept.
    constexpr int MaxExtra = 100;
    ProgressBar Bar("k-means", static_cast<double>(nuv::kMeansEstimatedSteps(n, m, K)) * KOpt.Restarts);
    // Run counts every attempt and picks the seed Seed + Run, while Filled counts only the runs
    // that leave no cluster empty. With --restarts 3 and one empty run, seeds S..S+3 are tried;
    // the loop never makes more than Restarts + 100 attempts.
    for (int Run = 0, Filled = 0; Filled < KOpt.Restarts && Run < KOpt.Restarts + MaxExtra; ++Run) {
      const double W = nuv::kMeansClustering(&Z, 0, 0, K, KOpt.Seed + Run, &Centres, &Assign, &Sizes);
      CheckInterrupted();
      // Sizes holds K counts; one zero count marks the run as not filled.
      const bool AllFilled = std::all_of(Sizes.Data(), Sizes.Data() + K, [](int s) { return s > 0; });
      Filled += AllFilled;
      // A filled run always replaces an unfilled best, and an unfilled run never replaces a filled
      // one. Within the same kind a strictly smaller W wins, so ties keep the earlier seed.
      if ((AllFilled && !BestFilled) || (AllFilled == BestFilled && W < Best)) {
        Best = W;
        BestFilled = AllFilled;
        BestCentres.Assign(&Centres);
        // The assignment values are cluster numbers 1..K, matched against k from 1 in the plot
        // below.
        AssignV.assign(Assign.Data(), Assign.Data() + n);
        SizesV.assign(Sizes.Data(), Sizes.Data() + K);
      }
    }
  }
  if (!BestFilled)
    std::fprintf(stderr, "nuvcalq: warning: every run left a cluster empty (fewer distinct rows than clusters?)\n");
  Report R;
  std::vector<std::string> Names;
  for (std::size_t c : Cols) Names.push_back(D.Columns[c].Name);
  json Centre = json::array();
  TextTable T;
  T.Title = "k-means, " + std::to_string(K) + " clusters (within-cluster sum of squares " + FormatNumber(Best, false) +
            (KOpt.Standardize ? ", standardized columns)" : ")");
  T.Header = {"cluster", "size"};
  T.Header.insert(T.Header.end(), Names.begin(), Names.end());
  for (int k = 1; k <= K; ++k) {
    std::vector<double> C;
    // Table row: cluster number, size, then one centre coordinate per selected column.
    std::vector<Cell> Row{static_cast<double>(k), static_cast<double>(SizesV[static_cast<std::size_t>(k - 1)])};
    for (int c = 1; c <= m; ++c) {
      // This undoes the z-score: with Sd 2, Mean 4 and a centre at 0.5 the reported value is 5.
      C.push_back(BestCentres.Elem(c, k) * Sd[static_cast<std::size_t>(c - 1)] + Mean[static_cast<std::size_t>(c - 1)]);
      Row.emplace_back(C.back());
    }
    Centre.push_back(C);
    T.Rows.push_back(std::move(Row));
  }
  R.Json["k"] = K;
  R.Json["variables"] = Names;
  R.Json["sizes"] = SizesV;
  R.Json["centres"] = Centre;
  R.Json["within_ss"] = Best;
  R.Json["assignment"] = AssignV;
  R.Json["rows"] = json::array();
  // The 1-based input row numbers of the kept rows, parallel to "assignment", so assignment[i]
  // belongs to rows[i].
  for (std::size_t r : Kept) R.Json["rows"].push_back(r + 1);
  R.Tables.push_back(std::move(T));
  TextTable A;
  A.Title = "assignment";
  A.Header = {"row", "cluster"};
  // AssignV and Kept share one index, so each label is paired with its own row.
  for (std::size_t r = 0; r < Kept.size(); ++r) A.Rows.push_back({RowLabel(D, Kept[r]), static_cast<double>(AssignV[r])});
  R.Tables.push_back(std::move(A));
  NoteSkipped(R, Skipped);
  if (!O.Plot.empty()) {
    svg::Canvas C;
    C.Title("k-means of " + DataName(D) + ": " + std::to_string(K) + " clusters");
    std::vector<double> PX, PY, CX, CY;
    // These column-name labels remain only on the one-column path; the PCA branch replaces them.
    std::string XL = Names[0], YL = m > 1 ? Names[1] : Names[0];
    // Points and centres are projected onto the first two covariance principal components of Z,
    // not M, because the centres are in Z's units. Work is a copy because PrincipalComponents
    // takes a non-const matrix.
    if (m >= 2) {
      nuv::TMatrix Work;
      Work.Assign(&Z);
      const Components P = PrincipalComponents(Work, false, D.Source);
      PX = ComponentScores(P, Z, 0), PY = ComponentScores(P, Z, 1);
      CX = ComponentScores(P, BestCentres, 0), CY = ComponentScores(P, BestCentres, 1);
      // Shares are fractions, shown as percentages with one decimal.
      XL = "PC1 (" + nuv::strff(100 * P.Shares[0], 1, 1) + " %)";
      YL = "PC2 (" + nuv::strff(100 * P.Shares[1], 1, 1) + " %)";
    } else {
      // One column: the points and centres lie on a line at height 0.
      for (int r = 1; r <= n; ++r) PX.push_back(Z.Elem(1, r)), PY.push_back(0);
      for (int k = 1; k <= K; ++k) CX.push_back(BestCentres.Elem(1, k)), CY.push_back(0);
    }
    // The axis ranges cover points and centres together, so no centre cross falls outside the
    // plotted range.
    std::vector<double> AllX = PX, AllY = PY;
    AllX.insert(AllX.end(), CX.begin(), CX.end());
    AllY.insert(AllY.end(), CY.begin(), CY.end());
    const auto [X0, X1] = svg::Range(AllX);
    const auto [Y0, Y1] = svg::Range(AllY);
    svg::Plot P(C, {0, 36, C.Width(), C.Height() - 36}, "", XL, YL, svg::Axis::Around(X0, X1),
                svg::Axis::Around(Y0, Y1));
    std::vector<std::pair<std::string, std::string>> Legend;
    // One Points call per cluster, in the category colour k - 1. Only the first 12 clusters get a
    // legend entry.
    for (int k = 1; k <= K; ++k) {
      std::vector<double> X, Y;
      for (int r = 0; r < n; ++r)
        if (AssignV[static_cast<std::size_t>(r)] == k) X.push_back(PX[static_cast<std::size_t>(r)]), Y.push_back(PY[static_cast<std::size_t>(r)]);
      P.Points(X, Y, svg::Category(static_cast<std::size_t>(k - 1)), 3.5, 0.75);
      if (k <= 12) Legend.emplace_back("cluster " + std::to_string(k) + " (" + std::to_string(SizesV[static_cast<std::size_t>(k - 1)]) + ")", svg::Category(static_cast<std::size_t>(k - 1)));
    }
    // Each centre is drawn as a cross in its cluster's colour, clipped to the plot area.
    for (int k = 0; k < K; ++k)
      C.Cross(P.PX(CX[static_cast<std::size_t>(k)]), P.PY(CY[static_cast<std::size_t>(k)]), 6, svg::Category(static_cast<std::size_t>(k)), 3, P.Clip());
    Legend.emplace_back("centres: crosses", svg::Ink);
    P.Legend(Legend, true);
    SavePicture(C, O);
  }
  Emit(R, O);
}

// ---- hclust ----

struct HclustOptions {
  // Must be one of MethodNames; the option check enforces this.
  std::string Method = "complete";
  std::string Distance = "euclid";
  // Used only by the flexible method; the option check limits it to 0.5..1.
  double Alpha = 0.5;
  // 0 means no cut: no memberships and no coloured tree.
  int Cut = 0;
  std::string Labels;
} HOpt;

// A name's position is cast to nuv::TClusterMethod and indexes nuv::ClusterMethodID, so the order
// must follow that enumeration.
const std::vector<std::string> MethodNames = {"single", "complete", "ward", "average", "flexible", "upgma"};
// The keys must match the --distance check list, because RunHclust looks them up with at(), which
// throws on an unknown key.
const std::map<std::string, nuv::TDistMode> DistanceNames = {{"euclid", nuv::TDistMode::dmEuclid},
                                                             {"euclid2", nuv::TDistMode::dmEuclidSqr},
                                                             {"manhattan", nuv::TDistMode::dmManhattan},
                                                             {"jaccard", nuv::TDistMode::dmJaccard},
                                                             {"dice", nuv::TDistMode::dmDice}};

// Builds the merge tree of the complete rows, renumbers it as leaves plus merge nodes, optionally
// cuts it into --cut clusters, and reports it and draws a dendrogram.
void RunHclust(const CommonOptions& O) {
  const Dataset D = LoadInput(O);
  auto Cols = SelectColumns(D, O.Columns);
  // D.Columns.size() serves as the "no label column" value that the Label lambda tests for.
  std::size_t LabelCol = D.Columns.size();
  if (!HOpt.Labels.empty()) {
    LabelCol = FindColumn(D, HOpt.Labels);
    // The label column is removed from the data columns, so it names rows but is never clustered
    // even when -c selects it.
    Cols.erase(std::remove(Cols.begin(), Cols.end(), LabelCol), Cols.end());
  }
  nuv::TMatrix M;
  std::vector<std::size_t> Kept;
  const std::size_t Skipped = NumericBlock(D, Cols, M, &Kept);
  const int n = M.NrOfRows();
  RequireRows(D, Kept.size(), 2, "hclust");
  // --cut is at least 1 from its option check; it can be checked against the row count only here.
  if (HOpt.Cut > n) throw UsageError("--cut " + std::to_string(HOpt.Cut) + " exceeds the " + std::to_string(n) + " rows");
  // The option check guarantees the name is found, so the index is a valid method.
  const auto Method = static_cast<nuv::TClusterMethod>(
      std::find(MethodNames.begin(), MethodNames.end(), HOpt.Method) - MethodNames.begin());
  nuv::TIntMatrix Dendro;
  nuv::TVector Heights, Pos;
  int Result = 0;
  {
    ProgressBar Bar("hierarchical clustering");
    // The library reports progress in percent, and the bar takes a fraction.
    Result = nuv::AgglomClustering(nullptr, &M, DistanceNames.at(HOpt.Distance), Method, HOpt.Alpha, &Dendro,
                                   &Heights, &Pos, [&Bar](nuv::TObject*, double Percent, double) { Bar.Set(Percent / 100); },
                                   nullptr);
  }
  // A user interrupt is raised first by its own check; any other nonzero library result is also
  // treated as an interruption.
  CheckInterrupted();
  if (Result != 0) throw Interrupted{};
  // Merge s joins clusters Left and Right (leaves 1..n, merge i is cluster n + i).
  struct Merge { int Left, Right, Size; double Height; };
  std::vector<Merge> Merges;
  // Indices 1..n are leaves of size 1, and n + s is merge s; index 0 is unused, which makes 2n
  // entries enough.
  std::vector<int> Size(static_cast<std::size_t>(2 * n), 1);
  for (int s = 1; s < n; ++s) {
    // Merge s reads its two child node ids from the two rows of column s of Dendro and its height
    // from Heights. For example, with n = 4, merge 1 of rows 2 and 3 becomes node 5 of size 2, and
    // merge 2 of nodes 5 and 1 becomes node 6 of size 3.
    Merge Mg{Dendro.Elem(1, s), Dendro.Elem(2, s), 0, Heights.Elem(s)};
    Mg.Size = Size[static_cast<std::size_t>(Mg.Left)] + Size[static_cast<std::size_t>(Mg.Right)];
    Size[static_cast<std::size_t>(n + s)] = Mg.Size;
    Merges.push_back(Mg);
  }
  // Memberships at the cut: the clusters left after n - K merges, numbered by first row.
  std::vector<int> Member;
  std::vector<int> Owner(static_cast<std::size_t>(2 * n), 0);  // cluster id each node belongs to at the cut
  if (HOpt.Cut > 0) {
    // A union-find over all 2n node ids, with each node starting as its own root.
    std::vector<int> Root(static_cast<std::size_t>(2 * n));
    std::iota(Root.begin(), Root.end(), 0);
    auto Find = [&](int x) {
      while (Root[static_cast<std::size_t>(x)] != x) x = Root[static_cast<std::size_t>(x)] = Root[static_cast<std::size_t>(Root[static_cast<std::size_t>(x)])];
      return x;
    };
    // Only the first n - Cut merges are applied, and both children are attached to the new node.
    // After this, a row's root is the last applied merge that holds it, or the row itself. With n
    // = 5 and --cut 2, merges 1..3 are applied.
    for (int s = 1; s <= n - HOpt.Cut; ++s) {
      const Merge& Mg = Merges[static_cast<std::size_t>(s - 1)];
      Root[static_cast<std::size_t>(Find(Mg.Left))] = n + s;
      Root[static_cast<std::size_t>(Find(Mg.Right))] = n + s;
    }
    std::map<int, int> Number;
    for (int r = 1; r <= n; ++r) {
      // emplace keeps an existing number, and Number.size() is read before the insertion, so
      // clusters are numbered in order of their first row. Roots 7, 7, 3, 8 give memberships 1, 1,
      // 2, 3.
      auto [It, New] = Number.emplace(Find(r), static_cast<int>(Number.size()) + 1);
      Member.push_back(It->second);
    }
    for (int x = 1; x < 2 * n; ++x) {
      const int Rt = Find(x);
      // Leaves and applied merges get their cluster number. Merge nodes above the cut are their
      // own roots, with ids above n + (n - Cut), and get 0, which the dendrogram draws in Ink.
      Owner[static_cast<std::size_t>(x)] = Rt <= n + (n - HOpt.Cut) ? Number.count(Rt) ? Number[Rt] : 0 : 0;
    }
  }
  // r indexes Kept. The name comes from the label column (text, or a formatted number) when one
  // was given, and from RowLabel otherwise.
  auto Label = [&](std::size_t r) {
    return LabelCol < D.Columns.size() ? (D.Columns[LabelCol].IsText ? D.Columns[LabelCol].Text[Kept[r]]
                                                                    : FormatNumber(D.Columns[LabelCol].Values[Kept[r]], false))
                                       : RowLabel(D, Kept[r]);
  };
  Report R;
  R.Json["method"] = HOpt.Method;
  R.Json["distance"] = HOpt.Distance;
  R.Json["n"] = n;
  R.Json["merges"] = json::array();
  TextTable T;
  T.Title = "merges (" + nuv::ClusterMethodID[static_cast<std::size_t>(Method)] + ", " + HOpt.Distance +
            "; leaves are rows 1.." + std::to_string(n) + ", merge i makes cluster n + i)";
  T.Header = {"merge", "left", "right", "height", "size"};
  for (std::size_t s = 0; s < Merges.size(); ++s) {
    const Merge& Mg = Merges[s];
    // left and right are node ids: a leaf (a kept-row position 1..n) or n + i for merge i.
    R.Json["merges"].push_back({{"left", Mg.Left}, {"right", Mg.Right}, {"height", Mg.Height}, {"size", Mg.Size}});
    T.Rows.push_back({static_cast<double>(s + 1), static_cast<double>(Mg.Left), static_cast<double>(Mg.Right),
                      Mg.Height, static_cast<double>(Mg.Size)});
  }
  R.Json["rows"] = json::array();
  for (std::size_t r : Kept) R.Json["rows"].push_back(r + 1);
  R.Tables.push_back(std::move(T));
  if (HOpt.Cut > 0) {
    R.Json["cut"] = HOpt.Cut;
    R.Json["membership"] = Member;
    TextTable Mt;
    Mt.Title = "memberships at " + std::to_string(HOpt.Cut) + " clusters";
    Mt.Header = {"row", "cluster"};
    for (std::size_t r = 0; r < Kept.size(); ++r) Mt.Rows.push_back({Label(r), static_cast<double>(Member[r])});
    R.Tables.push_back(std::move(Mt));
  }
  NoteSkipped(R, Skipped);
  if (!O.Plot.empty()) {
    // Leaves at their positions 1..n, inner nodes at the mean of their children.
    std::vector<double> X(static_cast<std::size_t>(2 * n)), H(static_cast<std::size_t>(2 * n), 0.0);
    std::vector<std::string> LeafNames(static_cast<std::size_t>(n));
    // Every node, leaf or merge, is placed at the position the library returned for it.
    for (int x = 1; x < 2 * n; ++x) X[static_cast<std::size_t>(x)] = Pos.Elem(x);
    // A leaf's label goes to the category slot at its rounded position; positions outside 1..n
    // leave the slot blank.
    for (int r = 1; r <= n; ++r) {
      const auto p = static_cast<std::size_t>(std::lround(Pos.Elem(r)));
      if (p >= 1 && p <= LeafNames.size()) LeafNames[p - 1] = Label(static_cast<std::size_t>(r - 1));
    }
    // Leaves keep height 0, and merge nodes take their merge height.
    for (int s = 1; s < n; ++s) H[static_cast<std::size_t>(n + s)] = Merges[static_cast<std::size_t>(s - 1)].Height;
    svg::Canvas C;
    C.Title("Dendrogram of " + DataName(D) + " (" + HOpt.Method + ", " + HOpt.Distance + ")");
    // The highest merge height sets the top of the linear height axis.
    const double Top = *std::max_element(H.begin(), H.end());
    svg::Plot P(C, {0, 36, C.Width(), C.Height() - 36}, "", "rows", "height", svg::Axis::Categories(LeafNames),
                svg::Axis::Linear(0, Top));
    // Each merge is drawn as two verticals, from each child's height up to the merge height in the
    // child's cluster colour, and one horizontal bar in the merge node's colour.
    for (int s = 1; s < n; ++s) {
      const Merge& Mg = Merges[static_cast<std::size_t>(s - 1)];
      const int Node = n + s;
      const int Cl = Owner[static_cast<std::size_t>(Node)];
      const std::string Colour = Cl > 0 ? svg::Category(static_cast<std::size_t>(Cl - 1)) : svg::Ink;
      const double y = P.PY(Mg.Height);
      for (int Child : {Mg.Left, Mg.Right}) {
        const int CC = Owner[static_cast<std::size_t>(Child)];
        C.Line(P.PX(X[static_cast<std::size_t>(Child)]), P.PY(H[static_cast<std::size_t>(Child)]),
               P.PX(X[static_cast<std::size_t>(Child)]), y, CC > 0 ? svg::Category(static_cast<std::size_t>(CC - 1)) : svg::Ink, 1.3);
      }
      C.Line(P.PX(X[static_cast<std::size_t>(Mg.Left)]), y, P.PX(X[static_cast<std::size_t>(Mg.Right)]), y, Colour, 1.3);
    }
    // The guard keeps both indices valid: Merges[n - Cut - 1] is the last applied merge (n - Cut)
    // and Merges[n - Cut] is the next one. With n = 10 and --cut 3, the line lies midway between
    // the heights of merges 7 and 8.
    if (HOpt.Cut > 1 && HOpt.Cut < n) {
      const double CutHeight = (Merges[static_cast<std::size_t>(n - HOpt.Cut - 1)].Height + Merges[static_cast<std::size_t>(n - HOpt.Cut)].Height) / 2;
      P.HLine(CutHeight, svg::Muted);
      P.Legend({{"cut into " + std::to_string(HOpt.Cut) + " clusters", svg::Muted}});
    }
    SavePicture(C, O);
  }
  Emit(R, O);
}

}  // namespace

// Registers kmeans and hclust. Their options write into KOpt and HOpt, and the callbacks capture O
// by reference, so they read it only after parsing has filled it.
void AddClusterCommands(CLI::App& App, CommonOptions& O) {
  auto* K = AddCommand(App, "kmeans",
                       "k-means clustering (Lloyd) of the rows: sizes, centres (in the data's units), the "
                       "within-cluster sum of squares and the cluster of every row (clusters 1..k numbered by "
                       "size, largest first). --restarts R runs seeds S..S+R-1 and keeps the least sum of "
                       "squares; a run that leaves a cluster empty does not count and the next seed is tried. "
                       "Rows with a missing value are skipped. Picture: the first two principal components "
                       "coloured by cluster, centres marked.",
                       "nuvcalq kmeans -k 3 --restarts 5 examples/pca/iris.csv --plot kmeans.svg",
                       [&O] { RunKMeans(O); });
  AddCommonOptions(K, O, true);
  // The upper bound on k against the rows is checked later, in RunKMeans.
  K->add_option("-k", KOpt.K, "number of clusters")->required()->check(CLI::Range(1, 100000));
  K->add_option("--seed", KOpt.Seed, "random seed of the first centres (default 1; 0 takes rows 1..k)");
  K->add_option("--restarts", KOpt.Restarts, "number of runs (default 1)")->check(CLI::Range(1, 10000));
  K->add_flag("--standardize", KOpt.Standardize, "cluster the z-scores of the columns");
  auto* H = AddCommand(
      App, "hclust",
      "Hierarchical agglomerative clustering of the rows: the merge table (leaves are rows 1..n, merge i makes "
      "cluster n + i; heights as the library computes them) and, with --cut K, the cluster of every row. "
      "Methods and their SciPy equivalents: single = 'single', complete = 'complete', ward = Ward's "
      "Lance-Williams update on the distances themselves (SciPy's 'ward' works on the distances as if squared, "
      "so heights differ), average = 'weighted' (WPGMA), flexible = Lance-Williams flexible with --alpha "
      "(0.5 = 'weighted'), upgma = 'average' (UPGMA). Rows with a missing value are skipped. Picture: "
      "dendrogram labelled with row names (--labels COL), coloured by the cut.",
      "nuvcalq hclust --method ward --cut 3 examples/pca/iris.csv --plot dendrogram.svg", [&O] { RunHclust(O); });
  AddCommonOptions(H, O, true);
  H->add_option("--method", HOpt.Method, "single, complete (default), ward, average, flexible or upgma")
      ->check(CLI::IsMember(MethodNames));
  H->add_option("--distance", HOpt.Distance, "euclid (default), euclid2 (squared), manhattan, jaccard or dice")
      ->check(CLI::IsMember({"euclid", "euclid2", "manhattan", "jaccard", "dice"}));
  H->add_option("--alpha", HOpt.Alpha, "alpha of the flexible strategy, 0.5..1 (default 0.5)")->check(CLI::Range(0.5, 1.0));
  // The upper bound against the number of rows is checked later, in RunHclust.
  H->add_option("--cut", HOpt.Cut, "number of clusters to cut the tree into")->check(CLI::Range(1, 1 << 30));
  H->add_option("--labels", HOpt.Labels, "column that names the rows in the dendrogram");
}

}  // namespace nuvcalq
