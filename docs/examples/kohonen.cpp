// A self-organizing map trained on two groups of points in the plane: the groups end
// up in different cells, a new point is recalled to the cell of its group, and the
// map survives its interchange text.
#include "guide.h"
#include "nuv/nuvcalqpack.h"

#include <cmath>
#include <filesystem>

using guide::Check;
using guide::Near;

int main() {
  using namespace nuv;

  // [data]
  // 40 training objects (rows) with 2 inputs (columns): 20 around (1, 1), 20 around (4, 3).
  RandSeed(2024);  // the calling thread's generator: the same map on every run
  TMatrix Points;
  Points.Resize(2, 40);
  for (int r = 1; r <= 40; ++r) {
    const bool Second = r > 20;
    Points.SetElem(1, r, (Second ? 4.0 : 1.0) + 0.3 * GRandom());
    Points.SetElem(2, r, (Second ? 3.0 : 1.0) + 0.3 * GRandom());
  }
  // [data]

  // [train]
  TKohonen Map;
  Map.SetSizeX(6);
  Map.SetSizeY(4);
  Map.SetTrainData(&Points);  // copies the matrix: 2 inputs, 40 objects
  Map.StandardizeData();      // z-scores per input, kept in MeanVec and StdDevVec
  Map.SetInitialNeighbors(3);
  Map.SetInitialAlpha(0.5);
  Map.SetNrOfTrnSteps(100);
  int LastPercent = 0;
  Map.SetOnFeedback([&](TObject*, int Percent) { LastPercent = Percent; });
  Map.Trainit();  // random weights, then the training steps
  // Step s learns at the rate InitialAlpha ((100 - s) / 100)^2, so steps 1..99 run (a
  // step 100 would learn nothing); the step to run next is then 100.
  Check(LastPercent == 99 && Map.CurrentStep() == 100, "training ran to the end");
  // [train]

  // [recall]
  // ApplyIt takes an input in data units and finds the nearest cell.
  TVector Input;
  Input.Resize(2);
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  double Distance = 0;
  Input.SetElem(1, 1.0);
  Input.SetElem(2, 1.0);
  Map.ApplyIt(&Input, X1, Y1, Distance);
  Input.SetElem(1, 4.0);
  Input.SetElem(2, 3.0);
  Map.ApplyIt(&Input, X2, Y2, Distance);
  Check(X1 >= 1 && Y1 >= 1 && (X1 != X2 || Y1 != Y2), "the two groups map to different cells");
  // Weights(x, y, input) are in data units: the winner of (4, 3) lies near (4, 3).
  Near(Map.Weights(X2, Y2, 1), 4.0, 0.5, "input 1 of the winning cell of (4, 3)");
  Near(Map.Weights(X2, Y2, 2), 3.0, 0.5, "input 2 of the winning cell of (4, 3)");
  // [recall]

  // [file]
  const std::string File = (std::filesystem::temp_directory_path() / "nuvcalqpack-guide-map.xml").string();
  Check(Map.SaveAsXMLFile(File, "two groups"), "map written");
  TKohonen Copy;
  Check(Copy.LoadFromXMLFile(File, "two groups"), "map read");
  Check(Copy.SizeX() == 6 && Copy.SizeY() == 4 && Copy.Weights(X2, Y2, 1) == Map.Weights(X2, Y2, 1),
        "sizes and weights identical");
  std::filesystem::remove(File);
  // [file]

  return guide::Result();
}
