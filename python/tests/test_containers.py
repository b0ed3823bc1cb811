"""NumPy round trips, views and lifetimes of the containers."""
import gc
import re
import sys

import numpy as np
import pytest

import nuvcalqpack as nuv


def test_vector_round_trip_and_indexing(rng):
    a = rng.normal(size=7)
    v = nuv.TVector.from_numpy(a)
    assert v.NrOfElem() == 7 and len(v) == 7
    assert [v.Elem(i) for i in range(1, 8)] == a.tolist()
    assert v.Elem(0) == 0.0 and v.Elem(8) == 0.0  # reads outside give 0
    np.testing.assert_array_equal(v.to_numpy(copy=True), a)
    np.testing.assert_array_equal(np.asarray(v), a)


@pytest.mark.parametrize("cls,a", [
    (nuv.TIntVector, np.array([3, -1, 2147483647, -2147483648], dtype=np.int64)),
    (nuv.TIntMatrix, np.arange(12, dtype=np.int16).reshape(3, 4) - 5),
])
def test_integer_round_trips(cls, a):
    x = cls.from_numpy(a)
    out = x.to_numpy()
    assert out.dtype == np.int32
    np.testing.assert_array_equal(out, a)


def test_matrix_round_trip_layout(rng):
    a = rng.normal(size=(4, 3))  # 4 rows (objects), 3 columns (variables)
    m = nuv.TMatrix.from_numpy(a)
    assert (m.NrOfColumns(), m.NrOfRows()) == (3, 4) and m.shape == (4, 3)
    for c in range(1, 4):
        for r in range(1, 5):
            assert m.Elem(c, r) == a[r - 1, c - 1]
    view = m.to_numpy()
    assert view.flags["F_CONTIGUOUS"] and not view.flags["OWNDATA"]
    np.testing.assert_array_equal(view, a)


def test_sparse_int_matrix_round_trip():
    m = nuv.TIntMatrix.CreateSparse(4)
    m.Resize(3, 2)
    m.SetElem(3, 2, 7)
    assert m.IsSparse()
    np.testing.assert_array_equal(m.to_numpy(), [[0, 0, 0], [0, 0, 7]])


def test_3d_and_4d_round_trips_and_views(rng):
    a3 = rng.normal(size=(2, 3, 4))  # rows, columns, layers
    m3 = nuv.TMat3D.from_numpy(a3)
    assert (m3.NrOfColumns(), m3.NrOfRows(), m3.NrOfLayers()) == (3, 2, 4)
    assert m3.Elem(3, 1, 2) == a3[0, 2, 1]
    np.testing.assert_array_equal(m3.to_numpy(), a3)
    a4 = rng.normal(size=(2, 3, 2, 5))  # rows, columns, layers, time slots
    m4 = nuv.TMat4D.from_numpy(a4)
    assert (m4.NrOfColumns(), m4.NrOfRows(), m4.NrOfLayers(), m4.NrOfTimeSlots()) == (3, 2, 2, 5)
    assert m4.Elem(2, 1, 2, 4) == a4[0, 1, 1, 3]
    np.testing.assert_array_equal(m4.to_numpy(copy=True), a4)
    v4 = m4.to_numpy()
    v4[1, 2, 0, 4] = 99.0
    assert m4.Elem(3, 2, 1, 5) == 99.0
    assert m4.Sum() == pytest.approx(v4.sum())


def test_data_table_round_trip(rng):
    a = rng.normal(size=(5, 2))
    t = nuv.TDataTable.from_numpy(a)
    assert (t.NrOfColumns(), t.NrOfRows()) == (2, 5)
    assert t.Elem(2, 4) == a[3, 1]
    np.testing.assert_array_equal(t.to_numpy(), a)
    t.SetCellState(1, 1, 1)  # invalid cell: left out of the statistics
    assert t.CountNumCells() == 9
    assert t.MeanVarOfNumCells(1, 0, 1, 0).Mean == pytest.approx(a[1:, 0].mean())


def test_view_writes_through_and_blocks_resizing():
    v = nuv.TVector.from_numpy([1.0, 2.0, 3.0])
    a = v.to_numpy()
    a[1] = 20.0
    assert v.Elem(2) == 20.0
    v.SetElem(3, 30.0)
    assert a[2] == 30.0
    with pytest.raises(BufferError):
        v.Resize(10)
    with pytest.raises(BufferError):
        v.Clone([1.0])
    assert v.NrOfElem() == 3
    del a
    assert v.Resize(10) and len(v) == 10


@pytest.mark.parametrize("make,resize", [
    (lambda: nuv.TMatrix.from_numpy(np.ones((2, 2))), lambda m: m.Resize(5, 5)),
    (lambda: nuv.TMatrix.from_numpy(np.ones((2, 3))), lambda m: m.Transpose()),
    (lambda: nuv.TMat3D.from_numpy(np.ones((2, 2, 2))), lambda m: m.Resize(3, 3, 3)),
    (lambda: nuv.TMat4D.from_numpy(np.ones((1, 1, 1, 2))), lambda m: m.Resize(2, 2, 2, 2)),
    (lambda: nuv.TDataTable.from_numpy(np.ones((2, 2))), lambda t: t.InsertRow(1)),
])
def test_every_resize_path_is_blocked_by_a_view(make, resize):
    x = make()
    view = x.to_numpy()
    with pytest.raises(BufferError):
        resize(x)
    del view
    resize(x)  # allowed again


def test_view_keeps_its_owner_alive():
    m = nuv.TMatrix.from_numpy(np.arange(6.0).reshape(2, 3))
    before = sys.getrefcount(m)
    view = m.to_numpy()
    assert sys.getrefcount(m) == before + 1
    del m
    gc.collect()
    np.testing.assert_array_equal(view, np.arange(6.0).reshape(2, 3))  # storage still valid


def test_returned_containers_outlive_their_maker():
    m = nuv.TMatrix.from_numpy(np.array([[1.0, 2.0], [3.0, 6.0]]))
    means = m.MeanVec(nuv.dimColumns)
    hist = nuv.TVector.from_numpy([0.5, 1.5, 1.6, 9.0]).Histogram(1, 4, 0.0, 2.0, 1.0)
    del m
    gc.collect()
    np.testing.assert_array_equal(means.to_numpy(), [2.0, 4.0])
    np.testing.assert_array_equal(hist.Histo.to_numpy(), [1, 2, 0])
    assert hist.Overflow == 1
    assert sys.getrefcount(means) == 2  # the name and getrefcount's argument: nobody else holds it


def test_table_matrix_keeps_the_table_alive():
    t = nuv.TDataTable.from_numpy(np.ones((3, 2)))
    mat = t.NumericData()
    del t
    gc.collect()
    assert mat.shape == (3, 2) and mat.Sum() == 6.0


@pytest.mark.parametrize("call,exc", [
    (lambda: nuv.TVector.from_numpy([]), ValueError),
    (lambda: nuv.TVector.from_numpy(np.ones((2, 2))), ValueError),
    (lambda: nuv.TMatrix.from_numpy([1.0, 2.0]), ValueError),
    (lambda: nuv.TIntVector.from_numpy([1.5]), TypeError),
    (lambda: nuv.TIntVector.from_numpy([2 ** 31]), ValueError),
    (lambda: nuv.TMat3D.from_numpy(np.ones((0, 1, 1))), ValueError),
    (lambda: nuv.TVector().DotProduct("abc"), TypeError),
])
def test_bad_arrays_are_refused(call, exc):
    with pytest.raises(exc):
        call()


def test_array_likes_pass_where_containers_are_expected():
    v = nuv.TVector.from_numpy([1.0, 2.0, 3.0])
    assert v.DotProduct([1, 1, 1]) == 6.0
    assert v.DotProduct(nuv.TVector.from_numpy([2.0, 0.0, 0.0])) == 2.0
    m = nuv.TMatrix.from_numpy([[1.0, 2.0], [3.0, 4.0]])
    np.testing.assert_array_equal(m.Multiply([1.0, 1.0]).to_numpy(), [3.0, 7.0])
    np.testing.assert_array_equal(m.Multiply(np.eye(2)).to_numpy(), m.to_numpy())
    assert m.Multiply(np.ones((3, 3))) is None  # sizes do not fit


def test_linear_algebra_against_numpy(rng):
    a = rng.normal(size=(5, 5)) + 5 * np.eye(5)
    m = nuv.TMatrix.from_numpy(a)
    assert m.Determinant() == pytest.approx(np.linalg.det(a), rel=1e-12)
    assert m.Norm(nuv.ntFrobenius) == pytest.approx(np.linalg.norm(a), rel=1e-14)
    assert m.Norm(nuv.ntSpectral) == pytest.approx(np.linalg.norm(a, 2), rel=1e-12)
    lu = m.LUdecomposition()
    prod = lu.MatL.Multiply(lu.MatU).to_numpy()
    np.testing.assert_allclose(np.sort(prod, axis=0), np.sort(a, axis=0), rtol=1e-12)  # rows permuted
    assert m.Invert()
    np.testing.assert_allclose(m.to_numpy(), np.linalg.inv(a), rtol=1e-10, atol=1e-13)
    svd = nuv.SingValDecomp(a)
    assert svd.Result
    np.testing.assert_allclose(svd.VecW.to_numpy(), np.linalg.svd(a, compute_uv=False), rtol=1e-12)



def _doc_text(name, obj):
    """The docstring of a pybind11 callable without its signature lines."""
    lines = (obj.__doc__ or "").splitlines()
    return [line for line in lines if line.strip() and not line.startswith(name + "(")
            and not re.match(r"^\d+\. " + re.escape(name) + r"\(", line) and line != "Overloaded function."]


def test_every_class_and_function_has_a_docstring():
    missing = []
    for name in dir(nuv):
        obj = getattr(nuv, name)
        if name.startswith("_") or (isinstance(obj, type) and issubclass(obj, BaseException)):
            continue
        if isinstance(obj, type):
            if not (obj.__doc__ or "").strip():
                missing.append(name)
            if hasattr(obj, "__members__"):  # enumerations: their own members are pybind11's
                continue
            missing += [f"{name}.{m}" for m, v in vars(obj).items()
                        if not m.startswith("_") and callable(v) and not _doc_text(m, v)]
        elif callable(obj) and not _doc_text(name, obj):
            missing.append(name)
    assert missing == []
