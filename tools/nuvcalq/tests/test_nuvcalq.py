"""End-to-end tests of nuvcalq: every command on small shipped data, values checked
against constants computed independently (numpy, scipy and pandas, or by hand), every
--json parsed, every picture checked to be well-formed SVG that rsvg-convert renders to
a PNG that is not blank, and the bad-input cases (exit code, one-line message).

Usage: test_nuvcalq.py NUVCALQ DATA_DIR IRIS_CSV [unittest arguments]
Only the Python standard library is used."""
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zlib

TOOL, DATA, IRIS = sys.argv[1], sys.argv[2], sys.argv[3]
SMALL = os.path.join(DATA, "small.csv")


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


def run(*args, stdin=None):
    p = subprocess.run([TOOL, *args], capture_output=True, text=True, input=stdin, timeout=120)
    return p.returncode, p.stdout, p.stderr


def png_pixels(path):
    """Decodes an 8-bit RGB or RGBA PNG into rows of bytes (filters undone)."""
    data = read(path, "rb")
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8
            channels = {2: 3, 6: 4, 0: 1, 4: 2}[colour]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


class Base(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def json_of(self, *args):
        code, out, err = run(*args, "--json")
        self.assertEqual(code, 0, err)
        return json.loads(out)

    def close(self, got, want, rel=1e-9, abs_=1e-12):
        self.assertTrue(math.isclose(got, want, rel_tol=rel, abs_tol=abs_), f"{got} != {want}")

    def close_all(self, got, want, rel=1e-9, abs_=1e-12):
        self.assertEqual(len(got), len(want))
        for g, w in zip(got, want):
            self.close(g, w, rel, abs_)

    def picture(self, *args):
        """Runs a command with --plot and checks the picture; returns the SVG text."""
        svg = os.path.join(self.tmp, "p.svg")
        code, _, err = run(*args, "--plot", svg)
        self.assertEqual(code, 0, err)
        text = read(svg)
        root = ET.fromstring(text.encode())
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(root.get("viewBox"), "0 0 800.00 500.00")
        self.assertNotIn("<script", text)
        self.assertNotIn("href", text)
        png = os.path.join(self.tmp, "p.png")
        subprocess.run(["rsvg-convert", svg, "-o", png], check=True, timeout=60)
        w, h, ch, rows = png_pixels(png)
        self.assertEqual((w, h), (800, 500))
        # Not blank: many pixels differ from the white background, in several colours.
        colours = {row[i:i + 3] for row in rows[::4] for i in range(0, w * ch, ch * 4)}
        ink = sum(1 for row in rows[::4] for i in range(0, w * ch, ch * 4) if row[i:i + 3] != b"\xff\xff\xff")
        self.assertGreater(ink, 500)
        self.assertGreater(len(colours), 4)
        # Same input, same bytes.
        run(*args, "--plot", svg)
        self.assertEqual(read(svg), text)
        return text


class Describe(Base):
    def test_values_against_pandas(self):
        cols = {c["name"]: c for c in self.json_of("describe", SMALL)["columns"]}
        self.assertEqual(list(cols), ["x", "y", "z"])
        want = {  # pandas describe(), skew(), kurt()
            "x": (12, 0, 6.8999999999999995, 3.7096924645876217, 1.2, 4.375, 6.9, 10.05, 12.6, -0.025193507914915043, -1.2078946480506354),
            "z": (11, 1, 19.727272727272727, 6.929515265744193, 10, 13.5, 21, 24.5, 30, -0.09693538921720075, -1.3221621033152164),
        }
        keys = ["n", "missing", "mean", "sd", "min", "q1", "median", "q3", "max", "skewness", "kurtosis"]
        for name, values in want.items():
            for k, v in zip(keys, values):
                self.close(cols[name][k], v, 1e-10)

    def test_columns_by_index_range_and_name(self):
        cols = self.json_of("describe", "-c", "2-3,z", SMALL)["columns"]
        self.assertEqual([c["name"] for c in cols], ["x", "y", "z"])

    def test_stdin_comma_no_header_and_text_output(self):
        code, out, err = run("describe", "--no-header", "-", stdin="1,2\n3,4\n5,\n")
        self.assertEqual(code, 0, err)
        self.assertIn("V1", out)
        j = json.loads(run("describe", "--json", "-", stdin="a,b\n1,2\n3,4\n5,\n")[1])
        self.assertEqual([c["missing"] for c in j["columns"]], [0, 1])
        self.close(j["columns"][0]["mean"], 3)

    def test_csv_output_and_output_file(self):
        out = os.path.join(self.tmp, "o.csv")
        self.assertEqual(run("describe", "--csv", "-o", out, IRIS)[0], 0)
        lines = read(out).splitlines()
        self.assertTrue(lines[0].startswith("column,n,missing,mean,sd"))
        self.assertTrue(lines[3].startswith("petal_length,150,0,3.758"))

    def test_iris_and_picture(self):
        cols = self.json_of("describe", IRIS)["columns"]
        self.close(cols[2]["sd"], 1.7652982332594662)
        self.close_all([cols[3][k] for k in ("q1", "median", "q3")], [0.3, 1.3, 1.8])
        self.picture("describe", IRIS)

    def test_hist_against_numpy(self):
        j = self.json_of("hist", "-c", "x", "--bins", "4", SMALL)
        self.assertEqual([b["count"] for b in j["bins"]], [3, 3, 2, 4])  # numpy.histogram
        self.close_all([b["lower"] for b in j["bins"]], [1.2, 4.05, 6.9, 9.75])
        self.assertIn("<title>", self.picture("hist", "-c", "petal_length", IRIS))


class Corr(Base):
    def test_methods_against_scipy(self):
        j = self.json_of("corr", "-c", "x,z", SMALL)
        self.assertEqual(j["variables"], ["x", "z"])
        self.close(j["r"][0][1], 0.9503870098548005)
        self.close(j["p"][0][1], 7.352812756302911e-06, 1e-6)
        self.assertEqual(j["skipped"], 1)
        j = self.json_of("corr", "--method", "spearman", "-c", "x,z", SMALL)
        self.close(j["r"][1][0], 0.9454545454545454)
        self.close(j["p"][1][0], 1.118303770149319e-05, 1e-6)
        j = self.json_of("corr", "--method", "kendall", "-c", "x,z", SMALL)
        self.close(j["r"][0][1], 0.8181818181818182)
        self.close(j["p"][0][1], 0.00045962606940064266, 1e-6)  # normal approximation by hand

    def test_picture(self):
        self.picture("corr", IRIS)


class Tests(Base):
    def check(self, args, statistic, p, df=None, rel=1e-6):
        j = self.json_of("test", *args)
        self.close(j["statistic"], statistic, rel, 1e-12)
        if p is None:
            self.assertIsNone(j["p"])
        else:
            self.close(j["p"], p, rel, 1e-12)
        self.assertEqual(j["df"], df)
        self.assertEqual(j["reject"], p is not None and p < 0.05)
        return j

    def test_table_of_tests(self):
        cases = [  # scipy.stats unless said otherwise
            (["shapiro", "-c", "x", SMALL], 0.962830126285553, 0.8233411312103271, None, 1e-5),
            (["lilliefors", "-c", "x", SMALL], 0.12398727498822482, None, None, 1e-9),  # D by hand; p below
            (["t", "-c", "y", "--by", "group", SMALL], -5.278586566131905, 0.00035836941929538187, 10, 1e-9),
            (["welch", "-c", "y", "--by", "group", SMALL], -5.668547724074621, 0.00030628890772300466, 9, 1e-9),
            (["paired", "-c", "x,y", SMALL], -6.196646397614986, 6.747838688938593e-05, 11, 1e-9),
            (["mannwhitney", "-c", "y", "--by", "group", SMALL], 0.0, 2 / 792, None, 1e-9),
            (["anova", "-c", "y", "--by", "group", SMALL], 27.863476136148208, 0.0003583694192953818, [1, 10], 1e-9),
        ]
        for args, stat, p, df, rel in cases:
            with self.subTest(test=args[0]):
                if p is None:
                    j = self.json_of("test", *args)
                    self.close(j["statistic"], stat, rel)
                    self.assertTrue(0.5 < j["p"] <= 1)  # far from rejection for 12 even values
                else:
                    self.check(args, stat, p, df, rel)

    def test_outliers_and_runs(self):
        data = "v\n" + "\n".join(["10.1", "9.8", "10.0", "10.3", "9.9", "10.2", "14.9", "10.1"]) + "\n"
        j = json.loads(run("test", "grubbs", "--json", "-", stdin=data)[1])
        self.assertEqual((j["outlier_row"], j["outlier_value"], j["reject"]), (7, 14.9, True))
        j = json.loads(run("test", "dixon", "--json", "-", stdin=data)[1])
        self.assertTrue(j["reject"])
        self.assertIsNone(j["p"])
        self.close(j["statistic"], (14.9 - 10.3) / (14.9 - 9.9))  # r11 (n = 8) by hand
        j = self.json_of("test", "ks", "-c", "x", SMALL)
        self.close(j["statistic"], 0.9059425566449908)  # scipy.stats.kstest(x, "norm")
        self.assertTrue(j["reject"] and j["p"] < 1e-8)  # the library's asymptotic tail for d^2 n > 7.24
        j = self.json_of("test", "runs", "-c", "x", SMALL)
        self.assertEqual(j["statistic"], 2)  # below/above the median: 6 then 6
        self.assertTrue(j["reject"])

    def test_pictures(self):
        self.picture("test", "shapiro", "-c", "sepal_width", IRIS)
        self.picture("test", "t", "-c", "y", "--by", "group", SMALL)


class Pca(Base):
    def test_shares_against_numpy(self):
        j = self.json_of("pca", "-c", "x,y,z", SMALL)
        self.assertEqual(j["mode"], "cov")
        self.close_all(j["shares"], [0.972938634882365, 0.026791455439387876, 0.0002699096782470179], 1e-9)
        self.close(j["cumulative"][-1], 1)
        j = self.json_of("pca", "--corr", "--scores", "-c", "x,y,z", SMALL)
        self.close_all(j["shares"], [0.9759608978550148, 0.023533999499568768, 0.0005051026454164789], 1e-9)
        for v in j["loadings"]:
            self.close(sum(x * x for x in v), 1)
            self.assertGreater(max(v, key=abs), 0)
        self.assertEqual(len(j["scores"]), 11)

    def test_picture(self):
        self.picture("pca", "--corr", IRIS)


class Cluster(Base):
    def test_kmeans_iris(self):
        j = self.json_of("kmeans", "-k", "3", "--restarts", "3", IRIS)
        self.close(j["within_ss"], 78.85144142614601, 1e-9)  # the known optimum of Lloyd on iris
        self.assertEqual(sorted(j["sizes"], reverse=True), [62, 50, 38])
        self.assertEqual(len(j["assignment"]), 150)
        self.assertEqual(j["sizes"], [j["assignment"].count(k) for k in (1, 2, 3)])
        self.picture("kmeans", "-k", "3", IRIS)

    def test_kmeans_runs_leaving_a_cluster_empty(self):
        # Seed 1 draws two first centres that end up sharing the iris rows: that run does
        # not count, the next seed does.
        j = self.json_of("kmeans", "-k", "3", IRIS)
        self.assertNotIn(0, j["sizes"])
        self.assertEqual(sorted(j["sizes"], reverse=True), [62, 50, 38])
        # Two distinct rows cannot fill three clusters: the result says so.
        code, out, err = run("kmeans", "-k", "3", "--json", "-", stdin="x,y\n1,2\n1,2\n5,6\n5,6\n")
        self.assertEqual(code, 0, err)
        self.assertIn("every run left a cluster empty", err)
        self.assertEqual(sorted(json.loads(out)["sizes"]), [0, 2, 2])

    def test_hclust_heights_against_scipy(self):
        want = {
            "single": [2.0615528128088294, 2.578759391645525, 3.0740852297878813, 3.2939338184001206, 4.21070065428546, 4.601086828130935, 5.053711507397311, 5.739337940912697, 6.034898507845845, 6.110646446980876],
            "complete": [2.0615528128088294, 2.578759391645525, 3.0740852297878813, 4.21070065428546, 4.601086828130935, 4.701063709417263, 7.5663729752107765, 8.530533394811838, 16.876314763596937, 31.352192905760198],
            "upgma": [2.0615528128088294, 2.578759391645525, 3.0740852297878813, 3.997498763908692, 4.21070065428546, 4.601086828130935, 6.479588103989743, 7.374672939086651, 10.532472036611367, 18.648721140893972],
            "average": [2.0615528128088294, 2.578759391645525, 3.0740852297878813, 3.997498763908692, 4.21070065428546, 4.601086828130935, 6.479588103989743, 7.374672939086651, 11.132441820966564, 17.607904715961844],
        }
        for method, heights in want.items():
            with self.subTest(method=method):
                j = self.json_of("hclust", "--method", method, "--cut", "2", "-c", "x,y,z", SMALL)
                self.close_all(sorted(m["height"] for m in j["merges"]), heights, 1e-12)
                self.assertEqual(j["merges"][-1]["size"], 11)
                ids = {m["left"] for m in j["merges"]} | {m["right"] for m in j["merges"]}
                self.assertEqual(ids, set(range(1, 11 + 10)))
        j = self.json_of("hclust", "--cut", "2", "-c", "x,y,z", SMALL)
        self.assertEqual(j["membership"], [1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2])

    def test_dendrogram(self):
        svg = self.picture("hclust", "--cut", "2", "--labels", "id", "-c", "x,y,z", SMALL)
        self.assertIn(">k</text>", svg)
        self.picture("hclust", "--method", "ward", "--cut", "3", IRIS)
        self.picture("hclust", "--cut", "11", "-c", "x,y,z", SMALL)  # every row its own cluster
        self.assertEqual(sorted(self.json_of("hclust", "--cut", "11", "-c", "x,y,z", SMALL)["membership"]),
                         list(range(1, 12)))


class Fit(Base):
    def test_models(self):
        j = self.json_of("fit", "-c", "x,y", SMALL)
        self.close_all(j["coefficients"], [-0.22600079, 2.02067644], 1e-7)  # numpy.polyfit
        self.close(j["r2"], 0.9967233845245986, 1e-9)
        j = self.json_of("fit", "-c", "x,y", "--model", "poly", "--degree", "1", SMALL)
        self.close_all(j["coefficients"], [-0.22600079, 2.02067644], 1e-7)
        # Exact data: y = 2 x^1.5 and a circle of radius 5 about (1, -2).
        pts = "x,y\n" + "".join(f"{x},{2 * x ** 1.5}\n" for x in (1, 2, 3, 4, 5, 6))
        j = json.loads(run("fit", "--model", "power", "--json", "-", stdin=pts)[1])
        self.close_all(j["coefficients"], [2, 1.5], 1e-9)
        circ = "x,y\n" + "".join(f"{1 + 5 * math.cos(t)},{-2 + 5 * math.sin(t)}\n" for t in (0, 1, 2, 3, 4, 5))
        j = json.loads(run("fit", "--model", "circle", "--json", "-", stdin=circ)[1])
        self.close_all(j["coefficients"], [1, -2, 5], 1e-9, 1e-9)
        self.assertLess(j["residual_sd"], 1e-9)

    def test_picture(self):
        self.picture("fit", "-c", "petal_length,petal_width", "--model", "parabola", IRIS)


class Signals(Base):
    def test_smooth_by_hand(self):
        lin = "v\n" + "".join(f"{i}\n" for i in range(1, 11))
        j = json.loads(run("smooth", "--method", "average", "--window", "3", "--json", "-", stdin=lin)[1])
        self.assertEqual(j["values"], [2, 2, 3, 4, 5, 6, 7, 8, 9, 9])  # edges repeat the nearest full window
        sq = "v\n" + "".join(f"{i * i}\n" for i in range(1, 13))
        j = json.loads(run("smooth", "--window", "5", "--json", "-", stdin=sq)[1])
        self.close_all(j["values"][2:10], [i * i for i in range(3, 11)], 1e-12)  # a parabola passes unchanged
        j = json.loads(run("smooth", "--window", "5", "--deriv", "1", "--json", "-", stdin=sq)[1])
        self.close_all(j["values"][2:10], [2 * i for i in range(3, 11)], 1e-12)
        j = json.loads(run("smooth", "--method", "median", "--window", "3", "--json", "-", stdin="v\n1\n9\n2\n8\n3\n")[1])
        self.assertEqual(j["values"][1:4], [2, 8, 3])
        self.picture("smooth", "-c", "sepal_length", "--window", "9", "--deriv", "2", IRIS)

    def test_fft_of_a_cosine(self):
        cos = "v\n" + "".join(f"{math.cos(2 * math.pi * 4 * k / 32)}\n" for k in range(32))
        j = json.loads(run("fft", "--sample-time", "0.5", "--json", "-", stdin=cos)[1])
        self.assertEqual((j["n"], j["samples"], len(j["lines"])), (32, 32, 17))
        self.close(j["lines"][4]["magnitude"], 1, 1e-12)      # the cosine's amplitude
        self.close(j["lines"][4]["power"], 16, 1e-12)         # (16^2 + 16^2) / 32
        self.close(j["lines"][4]["freq"], 4 / (32 * 0.5))
        self.assertLess(max(l["power"] for k, l in enumerate(j["lines"]) if k != 4), 1e-20)
        code, out, _ = run("fft", "-", stdin="v\n" + "1\n" * 30)
        self.assertIn("30 samples zero-padded to 32", out)
        self.picture("fft", "-c", "petal_width", "--log", "--window", "hamming", IRIS)

    def test_haar_wavelet_by_hand(self):
        j = json.loads(run("wavelet", "--order", "1", "--levels", "2", "--json", "-",
                           stdin="v\n1\n2\n3\n4\n5\n6\n7\n8\n")[1])
        self.close_all(j["levels"][0]["detail"], [-1 / math.sqrt(2)] * 4, 1e-15)
        self.close_all(j["levels"][1]["detail"], [-2, -2], 1e-15)
        self.close_all(j["approximation"], [5, 13], 1e-15)
        self.picture("wavelet", "-c", "petal_length", "--order", "3", IRIS)


class Geometry(Base):
    def test_hull_of_a_square(self):
        pts = "x,y\n0,0\n2,0\n1,1\n2,2\n0.5,1.5\n0,2\n1,0.2\n"
        j = json.loads(run("hull", "--json", "-", stdin=pts)[1])
        self.assertEqual(sorted(map(tuple, j["vertices"])), [(0, 0), (0, 2), (2, 0), (2, 2)])
        self.close(j["area"], 4)
        self.close(j["perimeter"], 8)
        self.picture("hull", "-c", "sepal_length,sepal_width", IRIS)


class Som(Base):
    def test_two_groups_map_apart(self):
        rows = [(0.1 * i, 0.05 * i) for i in range(10)] + [(10 + 0.1 * i, 10 - 0.05 * i) for i in range(10)]
        data = "a,b\n" + "".join(f"{a},{b}\n" for a, b in rows)
        j = json.loads(run("som", "--width", "4", "--height", "3", "--steps", "50", "--json", "-", stdin=data)[1])
        cells = [(w["x"], w["y"]) for w in j["winners"]]
        self.assertFalse(set(cells[:10]) & set(cells[10:]))
        self.assertEqual(len(j["weights"]), 12)
        self.assertEqual((len(j["umatrix"]), len(j["umatrix"][0])), (3, 4))
        self.picture("som", "--width", "6", "--height", "4", IRIS)


class Convert(Base):
    def test_round_trips(self):
        xml, back = os.path.join(self.tmp, "s.xml"), os.path.join(self.tmp, "s.csv")
        self.assertEqual(run("convert", SMALL, xml)[0], 0)
        self.assertEqual(run("convert", xml, back)[0], 0)
        # Numbers come back in their shortest form (5.0 as 5).
        self.assertEqual(read(back), read(SMALL).replace(";", ",").replace(",5.0,", ",5,").replace(",22.0,", ",22,"))
        asc = os.path.join(self.tmp, "s.asc")
        self.assertEqual(run("convert", "-c", "x,y", SMALL, asc)[0], 0)
        a = self.json_of("describe", asc)["columns"]
        self.close_all([c["mean"] for c in a], [6.8999999999999995, 13.716666666666667], 1e-15)
        code, _, err = run("convert", SMALL, asc)
        self.assertEqual(code, 1)
        self.assertIn("'id' holds text", err)


class BadInput(Base):
    def expect(self, args, code, *words, stdin=None):
        got, out, err = run(*args, stdin=stdin)
        self.assertEqual(got, code, err)
        self.assertEqual(len(err.strip().splitlines()), 1, err)
        self.assertTrue(err.startswith("nuvcalq: "), err)
        for w in words:
            self.assertIn(w, err)

    def test_cases(self):
        self.expect(["describe", "/no/such.csv"], 1, "/no/such.csv", "cannot open")
        self.expect(["describe", "-c", "nope", SMALL], 2, "no column 'nope'")
        self.expect(["describe", "-c", "9", SMALL], 2, "no column 9")
        self.expect(["describe", "-c", "group", SMALL], 1, "small.csv:2", "column 4 'group'", "'ctl' is not a number")
        self.expect(["test", "shapiro", "-c", "x", "-"], 1, "shapiro", "3", stdin="x\n1\n2\n")
        self.expect(["pca", "-"], 2, "pca needs 2", stdin="x\n1\n2\n3\n")
        self.expect(["kmeans", "-k", "5", "-"], 1, "5 clusters", stdin="x,y\n1,2\n3,4\n")
        self.expect(["describe", "--bogus", SMALL], 2, "--bogus")
        self.expect(["frobnicate"], 2)
        self.expect(["describe", "-"], 1, "-:3", "3 fields", stdin="a,b\n1,2\n1,2,3\n")
        self.expect(["describe", "-"], 1, "quoted field", stdin='a,b\n1,"2\n')
        self.expect(["describe", "--format", "xml", "-"], 1, "XML", stdin="<datatable>")
        self.expect(["describe", "--format", "asc", "-"], 1, "ASC", stdin="comment\n2\n")
        self.expect(["describe", "-"], 1, "no data", stdin="")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[4:]], verbosity=2)
