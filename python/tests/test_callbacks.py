"""Event handlers, progress hooks, aborts and exceptions."""
import threading

import numpy as np
import pytest

import nuvcalqpack as nuv


def test_exception_hierarchy_and_messages():
    for name in ("Math1Error", "VectorError", "MatrixError", "DataTableError", "StatisError", "Math2Error",
                 "FourierError", "WaveletError", "SLineError", "ComplexError"):
        assert issubclass(getattr(nuv, name), nuv.NUVError)
    v = nuv.TVector.from_numpy([1.0, -2.0])
    v.SetName("Sample")
    with pytest.raises(nuv.VectorError, match='^Component "Sample": negative or zero argument passed to HarmonicMean$'):
        v.HarmonicMean()
    with pytest.raises(nuv.Math1Error, match="^Factorial: negative argument$"):
        nuv.Factorial(-1)
    with pytest.raises(nuv.StatisError, match="^FisherTransform: argument out of range$"):
        nuv.FisherTransform(2.0)
    with pytest.raises(nuv.FourierError, match="data length must be power of 2"):
        nuv.TFastFourier().SetSpectrumSize(100)
    with pytest.raises(nuv.SLineError, match="^parameter A and B must not both be zero$"):
        line = nuv.TSLine()
        line.SetParB(0.0)
    with pytest.raises(nuv.Math2Error, match="number of clusters is greater than number of objects"):
        nuv.kMeansClustering(np.ones((3, 2)), 4)
    with pytest.raises(nuv.NUVError, match="^logarithm: invalid argument$"):  # the runtime's error: the root class
        nuv.lg(-1.0)


def test_change_and_sort_events():
    v = nuv.TVector.from_numpy([3.0, 1.0, 2.0])
    seen, swaps = [], []

    def on_change(sender):
        seen.append(sender)

    v.SetOnChange(on_change)
    v.SetOnSortExchange(lambda s, what, i1, i2, first, last: swaps.append((what, i1, i2)))
    assert v.OnChange() is on_change
    v.SetElem(2, 5.0)
    assert seen == [v]  # the sender is the Python object itself
    v.SortElems(True)
    assert v.to_numpy().tolist() == [2.0, 3.0, 5.0]
    assert swaps and all(w == 0 for w, _, _ in swaps)
    assert len(seen) == 2  # one OnChange at the end of the sort
    v.SetOnChange(None)
    assert v.OnChange() is None
    v.SetElem(1, 0.0)
    assert len(seen) == 2


def test_exception_in_an_event_propagates():
    m = nuv.TMatrix.from_numpy(np.ones((2, 2)))

    def boom(sender):
        raise KeyError("from the handler")

    m.SetOnChange(boom)
    with pytest.raises(KeyError, match="from the handler"):
        m.SetElem(1, 1, 5.0)
    m.SetOnSortExchange(lambda *args: 1 / 0)
    m.SetOnChange(None)
    m.SetElem(1, 2, -1.0)
    with pytest.raises(ZeroDivisionError):
        m.SortRows(1)  # the sort runs without the GIL; the handler re-acquires it


def test_progress_callable_and_abort_from_it(rng):
    steps = []
    nuv.SetMathFeedBackProc(steps.append)
    a = rng.normal(size=(30, 30))
    m = nuv.TMatrix.from_numpy(a)
    assert m.Invert()
    assert len(steps) >= 30 and steps == sorted(steps)
    assert nuv.ProcStat() == steps[-1]

    def stop_early(progress):
        if progress > steps[0] + 10:
            nuv.SetAbortMathProc(True)

    nuv.SetMathFeedBackProc(stop_early)
    assert nuv.CalcEigVec(a + a.T) is False  # aborted
    assert nuv.AbortMathProc()


def test_exception_in_the_progress_callable_propagates(rng):
    def fail(progress):
        raise RuntimeError(f"stop at {progress}")

    nuv.SetMathFeedBackProc(fail)
    with pytest.raises(RuntimeError, match="stop at"):
        nuv.CalcPrincComp(rng.normal(size=(20, 5)))
    with pytest.raises(RuntimeError):
        nuv.kMeansClustering(rng.normal(size=(20, 2)), 3)


def test_abort_from_another_thread(rng):
    """The computation runs without the GIL, so another thread can set the abort flag meanwhile."""
    a = rng.normal(size=(220, 220))
    sym = a + a.T
    result = {}
    worker = threading.Thread(target=lambda: result.setdefault("ok", nuv.CalcEigVec(sym)))
    worker.start()
    while worker.is_alive():  # CalcEigVec clears the flag when it starts: keep setting it
        nuv.SetAbortMathProc(True)
        worker.join(0.002)
    assert result["ok"] is False


def test_handlers_survive_their_python_names():
    calls = []
    m = nuv.TMatrix.from_numpy(np.ones((3, 2)))
    m.SetOnCalcDistance(lambda s, r1, r2: float(10 * r1 + r2))
    m2 = nuv.TMatrix()
    m2.Assign(m)  # Assign shares the handlers
    del m
    assert m2.DistanceOfObjects(nuv.dmUserDef, 1, 3) == 13.0
    d = nuv.AgglomClustering(m2, nuv.dmUserDef, nuv.cmSingleLink,
                             FeedbackProc=lambda s, pct, stat: calls.append(pct),
                             OnCalcDist=lambda s, r1, r2: abs(r1 - r2) * 1.5)
    np.testing.assert_allclose(np.sort(d.MergeDist.to_numpy()), [1.5, 1.5])
    assert calls[0] == 0 and len(calls) == 3


def test_kohonen_training_feedback_and_abort(rng):
    x = np.vstack([rng.normal(0, 0.05, size=(30, 2)), rng.normal(1, 0.05, size=(30, 2))])
    k = nuv.TKohonen()
    k.SetSizeX(4)
    k.SetSizeY(4)
    k.SetTrainData(x)
    k.SetNrOfTrnSteps(40)
    percents = []
    k.SetOnFeedback(lambda s, pct: percents.append(pct))
    nuv.RandSeed(5)
    k.Trainit()
    assert len(percents) == 39 and percents[-1] > percents[0]
    low = k.ApplyIt([0.0, 0.0])
    high = k.ApplyIt([1.0, 1.0])
    assert (low.BestX, low.BestY) != (high.BestX, high.BestY)
    w = k.Weights()
    assert w.shape == (4, 4, 2)
    assert np.linalg.norm(w[high.BestX - 1, high.BestY - 1] - [1.0, 1.0]) < 0.3

    def abort_after_five(sender, pct):
        if len(percents) >= 5:
            sender.AbortTraining()
        percents.append(pct)

    percents.clear()
    k.SetOnFeedback(abort_after_five)
    k.Trainit()
    assert len(percents) == 6 and k.CurrentStep() < 40

    k.SetOnFeedback(lambda s, pct: [][1])
    with pytest.raises(IndexError):
        k.Trainit()


def test_cross_validator_with_python_model(rng):
    x = rng.normal(size=(24, 2))
    y = (x[:, :1] > 0).astype(float)
    cv = nuv.TCrossValidator()
    cv.SetXMat(nuv.TMatrix.from_numpy(x))  # kept alive by the validator
    cv.SetYMat(nuv.TMatrix.from_numpy(y))
    cv.SetSizeTestSet(4)
    built = []

    def create(sender, percent, objects):
        assert sender is cv and objects.dtype == np.int32
        built.append(objects.copy())
        return True

    cv.SetOnModelCreateRequest(create)
    cv.SetOnModelApplyRequest(lambda sender, percent, row: [1.0 if row[0] > 0 else 0.0])
    assert cv.Execute()
    assert len(built) == 6 and all(len(b) == 20 for b in built)
    assert cv.RMSEP(1) == 0.0 and cv.TPRate(1) == 1.0 and cv.FPRate(1) == 0.0
    cv.SetOnModelApplyRequest(lambda sender, percent, row: [1.0, 2.0])
    with pytest.raises(ValueError, match="expected 1 responses, got 2"):
        cv.Execute()
    assert not cv.IsExecuting() and cv.RMSEP(1) == -1
    cv.SetOnModelApplyRequest(lambda sender, percent, row: [0.0])
    cv.SetOnCheckAbort(lambda sender: True)
    assert cv.Execute() is False
