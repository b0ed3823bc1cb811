// File: python/src/kohonen.cpp
// TKohonen, the self-organizing map; training runs without the GIL and reports
// through OnFeedback.
#include "common.h"

namespace nuvpy {

// Registers TKohonen with nuv::TComponent as its base. Accessors that return internal vectors or
// matrices return copies, so Python never holds a pointer into the map's own storage.
void InitKohonen(py::module_& m) {
  using K = nuv::TKohonen;
  // CopyOf gives Python its own vector. The returned unique_ptr hands ownership to Python, so the
  // copy stays valid after the map resizes or is destroyed.
  auto CopyOf = [](const nuv::TVector* V) {
    // A fresh, empty vector is created first; Clone then fills it from the source.
    auto C = std::make_unique<nuv::TVector>();
    // Clone takes the source pointer and copies its contents into C, so later changes to the map
    // do not show up in the copy.
    C->Clone(V);
    // Returning the unique_ptr moves ownership to the pybind11 holder of the new Python object.
    return C;
  };
  // The map has SizeX x SizeY cells, each with NrOfInSens weights. Changing any of these sizes
  // resets the weights to zero, as the setter docstrings state.
  py::class_<K, nuv::TComponent>(m, "TKohonen",
                                 "Self-organizing map of SizeX x SizeY cells with NrOfInSens weights each.")
      .def(py::init<>(), "A 1 x 1 map with one input.")
      .def("SizeX", &K::SizeX, "Cells along x.")
      .def("SetSizeX", &K::SetSizeX, py::arg("Value"), "Sets the cells along x (the weights become zero).")
      .def("SizeY", &K::SizeY, "Cells along y.")
      .def("SetSizeY", &K::SetSizeY, py::arg("Value"), "Sets the cells along y (the weights become zero).")
      .def("NrOfInSens", &K::NrOfInSens, "Inputs (weights per cell).")
      .def("SetNrOfInSens", &K::SetNrOfInSens, py::arg("Value"),
           "Sets the number of inputs (weights, training matrix and statistics become zero).")
      .def("NrOfTrnObj", &K::NrOfTrnObj, "Training objects.")
      .def("InitialNeighbors", &K::InitialNeighbors, "Initial neighbourhood radius.")
      .def("SetInitialNeighbors", &K::SetInitialNeighbors, py::arg("Value"), "Sets the initial radius.")
      .def("NrOfTrnSteps", &K::NrOfTrnSteps, "Training steps.")
      .def("SetNrOfTrnSteps", &K::SetNrOfTrnSteps, py::arg("Value"), "Sets the training steps.")
      .def("InitialAlpha", &K::InitialAlpha, "Initial learning rate.")
      .def("SetInitialAlpha", &K::SetInitialAlpha, py::arg("Value"), "Sets the initial learning rate.")
      .def("Cyclic", &K::Cyclic, "Whether the map wraps around.")
      .def("SetCyclic", &K::SetCyclic, py::arg("Value"), "Sets Cyclic.")
      .def("Comment", &K::Comment, "The comment.")
      .def("SetComment", &K::SetComment, py::arg("Value"), "Sets the comment.")
      .def("CurrentStep", &K::CurrentStep, "The step to run next.")
      .def("CurrentNeighbors", &K::CurrentNeighbors, "Radius of the last step begun.")
      .def("CurrentAlpha", &K::CurrentAlpha, "Rate of the last step begun.")
      .def(
          "OnFeedback", [](const K& k) { return PyFn::Callable<PercentDoneFn>(k.OnFeedback()); },
          "The step handler, or None.")
      .def(
          "SetOnFeedback",
          [](K& k, py::object F) { k.SetOnFeedback(HandlerFrom<PercentDoneFn, nuv::TOnPercentDoneEvent>(F)); },
          py::arg("Handler"),
          "Sets Handler(sender, percent), called after every training step (it may call AbortTraining).")
      .def(
          "TrainData",
          [](const K& k) {
            // The training matrix is copied the same way CopyOf copies vectors; it is written
            // inline because the source is a TMatrix.
            auto C = std::make_unique<nuv::TMatrix>();
            // The copy is taken at call time; a later SetTrainData does not change the matrix
            // already returned.
            C->Clone(k.TrainData());
            // Ownership of the copy passes to Python.
            return C;
          },
          "A copy of the training matrix (objects as rows, inputs as columns).\n\nReturns: TMatrix.")
      .def(
          "SetTrainData", [](K& k, const MatrixArg& M) { k.SetTrainData(M.get()); }, py::arg("Value"),
          "Copies the training data (objects as rows); NrOfInSens becomes its column count.\n\n"
          "Args: Value (TMatrix or array-like).")
      .def(
          "MeanVec", [CopyOf](const K& k) { return CopyOf(k.MeanVec()); },
          "A copy of the per-input means of StandardizeData.\n\nReturns: TVector.")
      .def(
          "StdDevVec", [CopyOf](const K& k) { return CopyOf(k.StdDevVec()); },
          "A copy of the per-input standard deviations.\n\nReturns: TVector.")
      .def("Weights", &K::Weights, py::arg("x"), py::arg("y"), py::arg("e"),
           "Weight e of cell (x, y) in data units.\n\nReturns: float.")
      .def(
          "Weights",
          [](const K& k) {
            // The array shape follows the map's current sizes, e.g. a 4 x 3 map with 2 inputs
            // gives shape (4, 3, 2).
            py::array_t<double> W({k.SizeX(), k.SizeY(), k.NrOfInSens()});
            // The unchecked accessor skips bounds checks; the loops below stay inside the shape
            // set on the line above.
            auto A = W.mutable_unchecked<3>();
            // The map uses 1-based indices while numpy uses 0-based ones, so every index is
            // shifted by one: Weights(2, 3, 1) is stored at a[1, 2, 0].
            for (int x = 1; x <= k.SizeX(); ++x)
              for (int y = 1; y <= k.SizeY(); ++y)
                for (int e = 1; e <= k.NrOfInSens(); ++e) A(x - 1, y - 1, e - 1) = k.Weights(x, y, e);
            // Each weight goes through the scalar Weights, so the values are in data units, as the
            // docstring says.
            return W;
          },
          "All weights in data units: a[x - 1, y - 1, e - 1] = Weights(x, y, e) (a copy).\n\nReturns: ndarray.")
      .def("StandardizeData", &K::StandardizeData, "Standardises the training columns (see MeanVec, StdDevVec).")
      .def("SetWeigtsToRandom", &K::SetWeigtsToRandom, "Random weights in [-0.1, 0.1).")
      .def(
          "Trainit", [](K& k) { NoGIL({&k}, [&] { k.Trainit(); }); },
          "Random weights, then NrOfTrnSteps - 1 training steps (without the GIL; OnFeedback per step).")
      .def(
          "ContinueTraining", [](K& k) { NoGIL({&k}, [&] { k.ContinueTraining(); }); },
          "Runs the remaining steps from CurrentStep.")
      .def("AbortTraining", &K::AbortTraining,
           "Stops the training after the running step; call it from OnFeedback (the training thread).")
      .def(
          "ApplyIt",
          [](const K& k, const VectorArg& In) {
            // BestX and BestY start at 0 and are filled by ApplyIt.
            int X = 0, Y = 0;
            // D receives the distance of the winning cell, which the docstring describes as
            // squared.
            double D = 0;
            // In.get() yields the vector whether a TVector or a converted array-like was passed.
            // The input is scaled with the stored statistics, so StandardizeData must have run for
            // those statistics to be meaningful.
            k.ApplyIt(In.get(), X, Y, D);
            // The winning cell comes back as a named record (BestX, BestY, Distance), in 1-based
            // cell coordinates.
            return NamedResult("ApplyIt", {"BestX", "BestY", "Distance"})(X, Y, D);
          },
          py::arg("Input"),
          "The cell nearest to an input (scaled with the stored statistics).\n\n"
          "Args: Input (TVector or array-like).\nReturns: ApplyIt(BestX, BestY, Distance: squared).")
      .def("SaveAsXMLFile", &K::SaveAsXMLFile, py::arg("FName"), py::arg("DataID") = "",
           "Writes the map file.\n\nReturns: bool.")
      .def("LoadFromXMLFile", &K::LoadFromXMLFile, py::arg("FName"), py::arg("DataID") = "",
           "Reads a map file (False with the map unchanged on failure).\n\nReturns: bool.");
}

}  // namespace nuvpy
