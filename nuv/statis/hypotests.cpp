/*
 * Classical hypothesis tests and helpers on TVector data: outlier tests (Dean-Dixon from a
 * built-in table, Grubbs through the t quantile), normality statistics (Kolmogorov-Smirnov against
 * the standard normal, Lilliefors, Shapiro-Wilk with Royston's coefficients), Wilcoxon signed-rank
 * critical values, exact and approximate runs tests, one-way analysis of variance, two-sample t
 * and Mann-Whitney U tests, and an adaptive Gaussian kernel density estimate. Most tests copy the
 * elements into a std::vector with Values before sorting. PerformKSNormalityTest,
 * PerformLillieforsTest and EstimateProbDensity work on the caller's vector and sort it in place.
 * Elem is indexed from 1 and Data() from 0. Invalid input mostly gives a negative return value, -1
 * in most functions, instead of an exception; the outlier tests, HyperGeo-style checks and
 * GrubbsTest throw ENUVStatisError.
 */
#include "nuv/statis/hypotests.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "nuv/math2/TCurveFit.h"
#include "nuv/platform/Runtime.h"
#include "nuv/statis/distributions.h"
#include "nuv/statis/kernels.h"

namespace nuv {

// These are nine numeric significance levels in ascending order.
const TNumericSigLevels NumericSigLevel = {{0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5}};

namespace {

// Dean-Dixon critical values, rows n = 3..100, columns the levels of TSignifLevelEx.
// n = 3..7: r10, 8..10: r11, 11..13: r21, 14..100: r22. The rows between the tens
// from 30 on are interpolated linearly in 1/sqrt(n) and rounded to three decimals.
constexpr double kDeanDixon[98][9] = {
    {0.999, 0.998, 0.994, 0.988, 0.976, 0.941, 0.886, 0.782, 0.501},  // 3
    {0.964, 0.949, 0.921, 0.889, 0.847, 0.766, 0.679, 0.561, 0.324},  // 4
    {0.895, 0.869, 0.824, 0.782, 0.729, 0.643, 0.559, 0.452, 0.251},  // 5
    {0.822, 0.792, 0.744, 0.698, 0.646, 0.563, 0.484, 0.387, 0.210},  // 6
    {0.763, 0.731, 0.681, 0.636, 0.587, 0.507, 0.433, 0.344, 0.184},  // 7
    {0.799, 0.769, 0.724, 0.682, 0.633, 0.554, 0.480, 0.386, 0.211},  // 8
    {0.750, 0.720, 0.675, 0.634, 0.586, 0.512, 0.441, 0.352, 0.190},  // 9
    {0.713, 0.683, 0.637, 0.597, 0.551, 0.477, 0.409, 0.325, 0.174},  // 10
    {0.770, 0.746, 0.708, 0.674, 0.636, 0.575, 0.518, 0.445, 0.304},  // 11
    {0.739, 0.714, 0.676, 0.643, 0.605, 0.546, 0.489, 0.420, 0.284},  // 12
    {0.713, 0.687, 0.649, 0.617, 0.580, 0.522, 0.467, 0.399, 0.269},  // 13
    {0.732, 0.708, 0.672, 0.640, 0.603, 0.546, 0.491, 0.422, 0.287},  // 14
    {0.708, 0.685, 0.648, 0.617, 0.582, 0.524, 0.470, 0.403, 0.272},  // 15
    {0.691, 0.667, 0.630, 0.598, 0.562, 0.505, 0.453, 0.386, 0.260},  // 16
    {0.671, 0.647, 0.611, 0.580, 0.545, 0.489, 0.437, 0.373, 0.249},  // 17
    {0.652, 0.628, 0.594, 0.564, 0.529, 0.475, 0.424, 0.361, 0.240},  // 18
    {0.640, 0.617, 0.581, 0.551, 0.517, 0.462, 0.412, 0.349, 0.232},  // 19
    {0.627, 0.604, 0.568, 0.538, 0.503, 0.450, 0.401, 0.339, 0.224},  // 20
    {0.614, 0.590, 0.556, 0.526, 0.493, 0.439, 0.391, 0.331, 0.218},  // 21
    {0.603, 0.580, 0.546, 0.517, 0.483, 0.430, 0.382, 0.323, 0.212},  // 22
    {0.593, 0.570, 0.536, 0.506, 0.473, 0.421, 0.374, 0.316, 0.207},  // 23
    {0.583, 0.560, 0.527, 0.498, 0.465, 0.413, 0.366, 0.309, 0.202},  // 24
    {0.574, 0.550, 0.517, 0.489, 0.457, 0.406, 0.359, 0.302, 0.197},  // 25
    {0.567, 0.544, 0.510, 0.481, 0.449, 0.399, 0.353, 0.297, 0.193},  // 26
    {0.559, 0.536, 0.503, 0.474, 0.442, 0.392, 0.347, 0.291, 0.189},  // 27
    {0.549, 0.528, 0.495, 0.468, 0.436, 0.386, 0.341, 0.286, 0.186},  // 28
    {0.544, 0.521, 0.490, 0.461, 0.430, 0.381, 0.336, 0.282, 0.182},  // 29
    {0.539, 0.517, 0.484, 0.456, 0.425, 0.376, 0.332, 0.278, 0.179},  // 30
    {0.533, 0.511, 0.478, 0.451, 0.420, 0.371, 0.328, 0.274, 0.176},  // 31
    {0.527, 0.506, 0.473, 0.446, 0.415, 0.367, 0.323, 0.270, 0.174},  // 32
    {0.522, 0.500, 0.468, 0.441, 0.410, 0.362, 0.319, 0.267, 0.171},  // 33
    {0.517, 0.495, 0.463, 0.436, 0.406, 0.358, 0.315, 0.264, 0.169},  // 34
    {0.512, 0.490, 0.459, 0.432, 0.401, 0.354, 0.312, 0.260, 0.167},  // 35
    {0.507, 0.486, 0.454, 0.427, 0.397, 0.351, 0.308, 0.257, 0.165},  // 36
    {0.503, 0.481, 0.450, 0.423, 0.393, 0.347, 0.305, 0.254, 0.163},  // 37
    {0.498, 0.477, 0.446, 0.419, 0.389, 0.344, 0.301, 0.251, 0.161},  // 38
    {0.494, 0.473, 0.442, 0.416, 0.386, 0.340, 0.298, 0.249, 0.159},  // 39
    {0.490, 0.469, 0.438, 0.412, 0.382, 0.337, 0.295, 0.246, 0.157},  // 40
    {0.487, 0.466, 0.435, 0.409, 0.379, 0.334, 0.292, 0.244, 0.155},  // 41
    {0.483, 0.462, 0.432, 0.406, 0.376, 0.331, 0.290, 0.241, 0.154},  // 42
    {0.480, 0.459, 0.429, 0.403, 0.373, 0.329, 0.287, 0.239, 0.152},  // 43
    {0.477, 0.456, 0.426, 0.400, 0.370, 0.326, 0.285, 0.237, 0.151},  // 44
    {0.474, 0.453, 0.423, 0.397, 0.367, 0.323, 0.283, 0.235, 0.149},  // 45
    {0.471, 0.450, 0.420, 0.394, 0.365, 0.321, 0.280, 0.233, 0.148},  // 46
    {0.468, 0.447, 0.417, 0.391, 0.362, 0.319, 0.278, 0.231, 0.147},  // 47
    {0.465, 0.444, 0.415, 0.389, 0.360, 0.316, 0.276, 0.229, 0.145},  // 48
    {0.463, 0.442, 0.412, 0.386, 0.357, 0.314, 0.274, 0.228, 0.144},  // 49
    {0.460, 0.439, 0.410, 0.384, 0.355, 0.312, 0.272, 0.226, 0.143},  // 50
    {0.457, 0.437, 0.408, 0.382, 0.353, 0.310, 0.270, 0.224, 0.142},  // 51
    {0.455, 0.434, 0.405, 0.379, 0.351, 0.308, 0.268, 0.223, 0.141},  // 52
    {0.452, 0.432, 0.403, 0.377, 0.349, 0.306, 0.267, 0.221, 0.140},  // 53
    {0.450, 0.429, 0.400, 0.375, 0.347, 0.304, 0.265, 0.220, 0.139},  // 54
    {0.448, 0.427, 0.398, 0.373, 0.345, 0.302, 0.263, 0.218, 0.138},  // 55
    {0.445, 0.425, 0.396, 0.371, 0.343, 0.301, 0.262, 0.217, 0.137},  // 56
    {0.443, 0.423, 0.394, 0.369, 0.341, 0.299, 0.260, 0.215, 0.136},  // 57
    {0.441, 0.421, 0.392, 0.367, 0.339, 0.297, 0.259, 0.214, 0.135},  // 58
    {0.439, 0.419, 0.390, 0.365, 0.338, 0.296, 0.257, 0.212, 0.134},  // 59
    {0.437, 0.417, 0.388, 0.363, 0.336, 0.294, 0.256, 0.211, 0.133},  // 60
    {0.435, 0.415, 0.386, 0.361, 0.334, 0.292, 0.255, 0.210, 0.132},  // 61
    {0.434, 0.414, 0.385, 0.360, 0.333, 0.291, 0.253, 0.209, 0.131},  // 62
    {0.432, 0.412, 0.383, 0.358, 0.331, 0.289, 0.252, 0.208, 0.130},  // 63
    {0.431, 0.411, 0.382, 0.357, 0.330, 0.288, 0.251, 0.207, 0.130},  // 64
    {0.429, 0.410, 0.381, 0.356, 0.328, 0.287, 0.250, 0.206, 0.129},  // 65
    {0.428, 0.408, 0.379, 0.354, 0.327, 0.285, 0.248, 0.205, 0.128},  // 66
    {0.426, 0.407, 0.378, 0.353, 0.325, 0.284, 0.247, 0.204, 0.127},  // 67
    {0.425, 0.406, 0.377, 0.352, 0.324, 0.283, 0.246, 0.203, 0.126},  // 68
    {0.423, 0.404, 0.375, 0.350, 0.322, 0.281, 0.245, 0.202, 0.126},  // 69
    {0.422, 0.403, 0.374, 0.349, 0.321, 0.280, 0.244, 0.201, 0.125},  // 70
    {0.420, 0.401, 0.372, 0.348, 0.320, 0.279, 0.243, 0.200, 0.124},  // 71
    {0.419, 0.400, 0.371, 0.346, 0.319, 0.278, 0.242, 0.199, 0.124},  // 72
    {0.417, 0.398, 0.369, 0.345, 0.317, 0.277, 0.241, 0.198, 0.123},  // 73
    {0.416, 0.397, 0.368, 0.344, 0.316, 0.276, 0.240, 0.197, 0.122},  // 74
    {0.415, 0.396, 0.367, 0.343, 0.315, 0.275, 0.239, 0.196, 0.122},  // 75
    {0.413, 0.394, 0.365, 0.342, 0.314, 0.274, 0.238, 0.195, 0.121},  // 76
    {0.412, 0.393, 0.364, 0.340, 0.313, 0.273, 0.237, 0.195, 0.121},  // 77
    {0.411, 0.392, 0.363, 0.339, 0.312, 0.272, 0.236, 0.194, 0.120},  // 78
    {0.409, 0.390, 0.361, 0.338, 0.311, 0.271, 0.235, 0.193, 0.120},  // 79
    {0.408, 0.389, 0.360, 0.337, 0.310, 0.270, 0.234, 0.192, 0.119},  // 80
    {0.407, 0.388, 0.359, 0.336, 0.309, 0.269, 0.233, 0.191, 0.119},  // 81
    {0.406, 0.386, 0.358, 0.335, 0.308, 0.268, 0.232, 0.190, 0.118},  // 82
    {0.404, 0.385, 0.357, 0.333, 0.307, 0.267, 0.231, 0.190, 0.118},  // 83
    {0.403, 0.384, 0.356, 0.332, 0.306, 0.266, 0.231, 0.189, 0.117},  // 84
    {0.402, 0.383, 0.355, 0.331, 0.305, 0.265, 0.230, 0.188, 0.117},  // 85
    {0.401, 0.382, 0.354, 0.330, 0.304, 0.264, 0.229, 0.188, 0.117},  // 86
    {0.400, 0.380, 0.353, 0.329, 0.303, 0.264, 0.228, 0.187, 0.116},  // 87
    {0.399, 0.379, 0.352, 0.328, 0.302, 0.263, 0.227, 0.186, 0.116},  // 88
    {0.398, 0.378, 0.351, 0.327, 0.301, 0.262, 0.227, 0.186, 0.115},  // 89
    {0.397, 0.377, 0.350, 0.326, 0.300, 0.261, 0.226, 0.185, 0.115},  // 90
    {0.396, 0.376, 0.349, 0.325, 0.299, 0.260, 0.225, 0.184, 0.115},  // 91
    {0.395, 0.375, 0.348, 0.324, 0.298, 0.259, 0.225, 0.184, 0.114},  // 92
    {0.394, 0.374, 0.347, 0.323, 0.297, 0.258, 0.224, 0.183, 0.114},  // 93
    {0.393, 0.373, 0.346, 0.322, 0.297, 0.258, 0.223, 0.182, 0.113},  // 94
    {0.392, 0.372, 0.345, 0.321, 0.296, 0.257, 0.222, 0.182, 0.113},  // 95
    {0.391, 0.371, 0.344, 0.320, 0.295, 0.256, 0.222, 0.181, 0.113},  // 96
    {0.390, 0.371, 0.344, 0.320, 0.294, 0.255, 0.221, 0.181, 0.112},  // 97
    {0.389, 0.370, 0.343, 0.319, 0.294, 0.255, 0.220, 0.180, 0.112},  // 98
    {0.388, 0.369, 0.342, 0.318, 0.293, 0.254, 0.220, 0.180, 0.111},  // 99
    {0.387, 0.368, 0.341, 0.317, 0.292, 0.253, 0.219, 0.179, 0.111},  // 100
};

// Wilcoxon signed-rank critical values T(n, j) for n = 8..100 at the two-sided levels
// 0.10, 0.05, 0.02, 0.01, 0.001: the largest t with P(W <= t) <= p_j / 2 under the
// exact null distribution (-1 where no such t exists).
constexpr double kWilcoxonLevels[5] = {0.10, 0.05, 0.02, 0.01, 0.001};
// Row n - 8 holds sample size n, and the columns follow kWilcoxonLevels.
constexpr int kWilcoxon[93][5] = {
    {5, 3, 1, 0, -1},  // n = 8
    {8, 5, 3, 1, -1},  // n = 9
    {10, 8, 5, 3, -1},  // n = 10
    {13, 10, 7, 5, 0},  // n = 11
    {17, 13, 9, 7, 1},  // n = 12
    {21, 17, 12, 9, 2},  // n = 13
    {25, 21, 15, 12, 4},  // n = 14
    {30, 25, 19, 15, 6},  // n = 15
    {35, 29, 23, 19, 8},  // n = 16
    {41, 34, 27, 23, 11},  // n = 17
    {47, 40, 32, 27, 14},  // n = 18
    {53, 46, 37, 32, 18},  // n = 19
    {60, 52, 43, 37, 21},  // n = 20
    {67, 58, 49, 42, 25},  // n = 21
    {75, 65, 55, 48, 30},  // n = 22
    {83, 73, 62, 54, 35},  // n = 23
    {91, 81, 69, 61, 40},  // n = 24
    {100, 89, 76, 68, 45},  // n = 25
    {110, 98, 84, 75, 51},  // n = 26
    {119, 107, 92, 83, 57},  // n = 27
    {130, 116, 101, 91, 64},  // n = 28
    {140, 126, 110, 100, 71},  // n = 29
    {151, 137, 120, 109, 78},  // n = 30
    {163, 147, 130, 118, 86},  // n = 31
    {175, 159, 140, 128, 94},  // n = 32
    {187, 170, 151, 138, 102},  // n = 33
    {200, 182, 162, 148, 111},  // n = 34
    {213, 195, 173, 159, 120},  // n = 35
    {227, 208, 185, 171, 130},  // n = 36
    {241, 221, 198, 182, 140},  // n = 37
    {256, 235, 211, 194, 150},  // n = 38
    {271, 249, 224, 207, 161},  // n = 39
    {286, 264, 238, 220, 172},  // n = 40
    {302, 279, 252, 233, 183},  // n = 41
    {319, 294, 266, 247, 195},  // n = 42
    {336, 310, 281, 261, 207},  // n = 43
    {353, 327, 296, 276, 220},  // n = 44
    {371, 343, 312, 291, 233},  // n = 45
    {389, 361, 328, 307, 246},  // n = 46
    {407, 378, 345, 322, 260},  // n = 47
    {426, 396, 362, 339, 274},  // n = 48
    {446, 415, 379, 355, 289},  // n = 49
    {466, 434, 397, 373, 304},  // n = 50
    {486, 453, 416, 390, 319},  // n = 51
    {507, 473, 434, 408, 335},  // n = 52
    {529, 494, 454, 427, 351},  // n = 53
    {550, 514, 473, 445, 368},  // n = 54
    {573, 536, 493, 465, 385},  // n = 55
    {595, 557, 514, 484, 402},  // n = 56
    {618, 579, 535, 504, 420},  // n = 57
    {642, 602, 556, 525, 438},  // n = 58
    {666, 625, 578, 546, 457},  // n = 59
    {690, 648, 600, 567, 476},  // n = 60
    {715, 672, 623, 589, 495},  // n = 61
    {741, 697, 646, 611, 515},  // n = 62
    {767, 721, 669, 634, 535},  // n = 63
    {793, 747, 693, 657, 556},  // n = 64
    {820, 772, 718, 681, 577},  // n = 65
    {847, 798, 742, 705, 599},  // n = 66
    {875, 825, 768, 729, 621},  // n = 67
    {903, 852, 793, 754, 643},  // n = 68
    {931, 879, 819, 779, 666},  // n = 69
    {960, 907, 846, 805, 689},  // n = 70
    {990, 936, 873, 831, 712},  // n = 71
    {1020, 964, 901, 858, 736},  // n = 72
    {1050, 994, 928, 884, 761},  // n = 73
    {1081, 1023, 957, 912, 786},  // n = 74
    {1112, 1053, 986, 940, 811},  // n = 75
    {1144, 1084, 1015, 968, 836},  // n = 76
    {1176, 1115, 1044, 997, 862},  // n = 77
    {1209, 1147, 1075, 1026, 889},  // n = 78
    {1242, 1179, 1105, 1056, 916},  // n = 79
    {1276, 1211, 1136, 1086, 943},  // n = 80
    {1310, 1244, 1168, 1116, 971},  // n = 81
    {1345, 1277, 1200, 1147, 999},  // n = 82
    {1380, 1311, 1232, 1178, 1028},  // n = 83
    {1415, 1345, 1265, 1210, 1057},  // n = 84
    {1451, 1380, 1298, 1242, 1086},  // n = 85
    {1487, 1415, 1332, 1275, 1116},  // n = 86
    {1524, 1451, 1366, 1308, 1146},  // n = 87
    {1561, 1487, 1400, 1342, 1177},  // n = 88
    {1599, 1523, 1435, 1376, 1208},  // n = 89
    {1638, 1560, 1471, 1410, 1240},  // n = 90
    {1676, 1597, 1507, 1445, 1271},  // n = 91
    {1715, 1635, 1543, 1480, 1304},  // n = 92
    {1755, 1674, 1580, 1516, 1337},  // n = 93
    {1795, 1712, 1617, 1552, 1370},  // n = 94
    {1836, 1752, 1655, 1589, 1404},  // n = 95
    {1877, 1791, 1693, 1626, 1438},  // n = 96
    {1918, 1832, 1731, 1664, 1472},  // n = 97
    {1960, 1872, 1770, 1702, 1507},  // n = 98
    {2003, 1913, 1810, 1740, 1543},  // n = 99
    {2045, 1955, 1850, 1779, 1578},  // n = 100
};

// Strict weak order of doubles with every NaN after all numbers.
bool LessNaNLast(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

// V must not be null; the elements are copied, so sorting the copy leaves the caller's vector
// untouched.
std::vector<double> Values(const TVector* V) { return std::vector<double>(V->Data(), V->Data() + V->NrOfElem()); }

// Mean and variance (divisor n - 1; 0 for a single value) in two passes.
void MeanAndVariance(const std::vector<double>& x, double& Mean, double& Var) {
  // An empty vector gives Mean = 0/0 = NaN, so callers pass at least one value. The second pass
  // sums squared deviations from the mean, which avoids the cancellation of the sum-of-squares
  // form.
  const double n = static_cast<double>(x.size());
  double S = 0;
  for (const double v : x) S += v;
  Mean = S / n;
  double Q = 0;
  for (const double v : x) Q += (v - Mean) * (v - Mean);
  Var = x.size() > 1 ? Q / (n - 1) : 0.0;
}

// Binomial coefficients C(m, k) for m <= 66 (Pascal's triangle, exact in 64 bits).
constexpr int kMaxExactRuns = 66;
uint64_t Binom66(int m, int k) {
  // The table is built once, on the first call. Its largest entry, C(66, 33), is about 7.2e18 and
  // still fits in 64 bits.
  static const auto Table = [] {
    std::array<std::array<uint64_t, kMaxExactRuns + 1>, kMaxExactRuns + 1> T{};
    for (int i = 0; i <= kMaxExactRuns; ++i) {
      T[i][0] = 1;
      // Pascal's rule C(i, j) = C(i-1, j-1) + C(i-1, j); for j = i only the first term exists.
      for (int j = 1; j <= i; ++j) T[i][j] = T[i - 1][j - 1] + (j <= i - 1 ? T[i - 1][j] : 0);
    }
    return T;
  }();
  // Impossible k gives 0, which ExactRunsTest relies on when a run count needs more blocks than a
  // group has. Callers keep m at 66 or below, the size of the table.
  if (m < 0 || k < 0 || k > m) return 0;
  return Table[static_cast<size_t>(m)][static_cast<size_t>(k)];
}

}  // namespace

// ---- outliers ----

double DeanDixonCriticalValues(int n, TSignifLevelEx Level) {
  const int L = static_cast<int>(Level);
  // n outside 3..100 or a level outside the nine table columns gives -1.
  if (n < 3 || n > 100 || L < 0 || L > 8) return -1.0;
  return kDeanDixon[n - 3][L];
}

// The return value is the 1-based position of the detected outlier in the unsorted data, or 0 if
// there is none. Statistic receives the larger of the low and high ratios.
int DeanDixonTest(const TVector* Data, TSignifLevelEx Level, double& Statistic) {
  Statistic = 0.0;
  const int n = Data != nullptr ? Data->NrOfElem() : 0;
  if (n < 3) throw ENUVStatisError("DeanDixonTest: number of data points is too low");
  if (n > 100) throw ENUVStatisError("DeanDixonTest: number of data points is too high");
  std::vector<double> x = Values(Data);
  // LessNaNLast keeps the comparison a strict weak order even with NaN values, as std::sort
  // requires.
  std::sort(x.begin(), x.end(), LessNaNLast);
  // A zero spread gives a ratio of 0 instead of a division by zero.
  auto Ratio = [](double Num, double Den) { return Den != 0 ? Num / Den : 0.0; };
  const size_t N = x.size();
  const double x1 = x[0], x2 = x[1], x3 = x[2], xn = x[N - 1], xn1 = x[N - 2], xn2 = x[N - 3];
  double Lo = 0, Hi = 0;
  // The gap and range pairs match the r10, r11, r21 and r22 rows of kDeanDixon. For n = 12, for
  // example, Lo = (x3 - x1)/(x_(n-1) - x1).
  if (n <= 7) {
    Lo = Ratio(x2 - x1, xn - x1);
    Hi = Ratio(xn - xn1, xn - x1);
  } else if (n <= 10) {
    Lo = Ratio(x2 - x1, xn1 - x1);
    Hi = Ratio(xn - xn1, xn - x2);
  } else if (n <= 13) {
    Lo = Ratio(x3 - x1, xn1 - x1);
    Hi = Ratio(xn - xn2, xn - x2);
  } else {
    Lo = Ratio(x3 - x1, xn2 - x1);
    Hi = Ratio(xn - xn2, xn - x3);
  }
  // On equal ratios the lowest value stays the candidate.
  double Candidate = x1;
  Statistic = Lo;
  if (Hi > Lo) {
    Candidate = xn;
    Statistic = Hi;
  }
  // Written as !(>) so that a NaN statistic also counts as no outlier.
  if (!(Statistic > DeanDixonCriticalValues(n, Level))) return 0;
  // With duplicate values, the earliest matching position is reported.
  for (int i = 1; i <= n; ++i)
    if (Data->Elem(i) == Candidate) return i;
  return 0;
}

double GrubbsCriticalValues(int n, double Alpha, bool TwoSided) {
  if (!(Alpha > 0 && Alpha < 1) || n <= 2) return -1.0;
  const double k = TwoSided ? 2.0 : 1.0;
  // The level is split over n values, and over both sides when TwoSided, with n - 2 degrees of
  // freedom. For n = 10 and Alpha = 0.05 two-sided, this is the t quantile at 0.9975 with 8
  // degrees of freedom.
  const double t = tDistriQuantile(1 - Alpha / (k * n), n - 2);
  const double dn = n;
  // G_crit = (n-1)/sqrt(n) * sqrt(t^2/(n - 2 + t^2)).
  return ((dn - 1) / std::sqrt(dn)) * std::sqrt(t * t / (dn - 2 + t * t));
}

int GrubbsTest(const TVector* Data, double Alpha, double& G) {
  G = 0.0;
  if (!(Alpha > 0 && Alpha < 1)) throw ENUVStatisError("GrubbsTest: invalid level of significance");
  const int n = Data != nullptr ? Data->NrOfElem() : 0;
  // At least four values are needed.
  if (n <= 3) throw ENUVStatisError("GrubbsTest: number of data points is too low");
  double Mean = 0, Var = 0;
  Data->MeanVar(1, n, Mean, Var);
  const double s = std::sqrt(Var);
  // A zero or NaN spread reports no outlier, with G left at 0.
  if (!(s > 0)) return 0;
  int Ix = 0;
  for (int i = 1; i <= n; ++i) {
    const double g = std::fabs(Data->Elem(i) - Mean) / s;
    // The strict > keeps the first of several equally extreme values.
    if (g > G) {
      G = g;
      Ix = i;
    }
  }
  return (G > GrubbsCriticalValues(n, Alpha, true)) ? Ix : 0;
}

// ---- normality ----

double PerformKSNormalityTest(TVector* Data, bool Sorted) {
  if (Data == nullptr) return 0.0;
  // This sorts the caller's data ascending, in place.
  if (!Sorted) Data->SortElems(true, 0, 0);
  const int n = Data->NrOfElem();
  const double* x = Data->Data();
  double D = 0;
  for (int i = 1; i <= n; ++i) {
    const double F = nDistriIntegral(x[i - 1]);
    // The empirical distribution function steps from (i-1)/n to i/n at x_i, so both sides of the
    // step are compared. For n = 4 and F(x_1) = 0.1, d = max(0.15, 0.1) = 0.15.
    const double d = std::max(std::fabs(static_cast<double>(i) / n - F), std::fabs(static_cast<double>(i - 1) / n - F));
    if (d > D) D = d;
  }
  // Only the statistic D is returned; an empty vector gives 0.
  return D;
}

double PerformLillieforsTest(TVector* Data, bool Sorted) {
  if (Data == nullptr) return 0.0;
  double Mean = 0, StdDev = 0;
  // Standardize runs on the caller's vector before the Kolmogorov-Smirnov statistic against the
  // standard normal is taken, and Mean and StdDev are not passed on.
  Data->Standardize(Mean, StdDev);
  return PerformKSNormalityTest(Data, Sorted);
}

// Return codes: 0 on success, -1 when n is outside 3..5000, -2 for invalid censoring, -4 for a
// non-finite value and -3 for a near-zero range. W and p stay 1 on every failure.
int ShapiroWilkTest(const TVector* Data, int N1, double& W, double& p) {
  W = p = 1.0;
  const int n = Data != nullptr ? Data->NrOfElem() : 0;
  if (n < 3 || n > 5000) return -1;
  // N1 outside 1..n means a complete sample.
  if (N1 <= 0 || N1 > n) N1 = n;
  // Censoring needs n >= 20 and at most 80 % of the values censored. With n = 20, N1 = 4 passes
  // (16/20 = 0.8) and N1 = 3 fails (17/20).
  if (N1 < 3 || (N1 < n && (n < 20 || static_cast<double>(n - N1) / n > 0.8))) return -2;
  std::vector<double> x = Values(Data);
  for (const double v : x)
    if (!std::isfinite(v)) return -4;
  std::sort(x.begin(), x.end());
  // Coefficients a_1..a_{n/2} of Royston's approximation (AS R94).
  const int n2 = n / 2;
  // The coefficients are indexed from 1 up to n/2, and index 0 is unused.
  std::vector<double> a(static_cast<size_t>(n2) + 1, 0.0);
  const double an = n;
  if (n == 3) {
    a[1] = std::sqrt(0.5);
  } else {
    static constexpr double c1[6] = {0.0, 0.221157, -0.147981, -2.071190, 4.434685, -2.706056};
    static constexpr double c2[6] = {0.0, 0.042981, -0.293762, -1.752461, 5.682633, -3.582633};
    // Poly evaluates c[0] + c[1] v + ... + c[Nord-1] v^(Nord-1) by Horner's rule.
    auto Poly = [](const double* c, int Nord, double v) {
      double r = c[Nord - 1];
      for (int j = Nord - 2; j >= 0; --j) r = r * v + c[j];
      return r;
    };
    std::vector<double> m(static_cast<size_t>(n2) + 1);
    double Summ2 = 0;
    for (int i = 1; i <= n2; ++i) {
      // The scores are normal quantiles at (i - 3/8)/(n + 1/4). They are negative for i <= n/2,
      // which is why -m[i] below is positive.
      m[i] = detail::NormalQuantile((i - 0.375) / (an + 0.25));
      Summ2 += m[i] * m[i];
    }
    // The sum is doubled because the upper half mirrors the lower half.
    Summ2 *= 2;
    const double Ssumm2 = std::sqrt(Summ2);
    const double Rsn = 1 / std::sqrt(an);
    // The extreme coefficient gets a correction polynomial in 1/sqrt(n); for n > 5 the second
    // coefficient gets one too.
    const double a1 = Poly(c1, 6, Rsn) - m[1] / Ssumm2;
    int i1 = 2;
    double Fac = 0;
    if (n > 5) {
      i1 = 3;
      const double a2 = -m[2] / Ssumm2 + Poly(c2, 6, Rsn);
      // Fac scales the remaining scores so that twice the sum of all squared coefficients is 1.
      Fac = std::sqrt((Summ2 - 2 * m[1] * m[1] - 2 * m[2] * m[2]) / (1 - 2 * a1 * a1 - 2 * a2 * a2));
      a[2] = a2;
    } else {
      Fac = std::sqrt((Summ2 - 2 * m[1] * m[1]) / (1 - 2 * a1 * a1));
    }
    a[1] = a1;
    for (int i = i1; i <= n2; ++i) a[i] = -m[i] / Fac;
  }
  // The range is taken over the observed values only, the first N1 sorted values.
  const double Range = x[static_cast<size_t>(N1) - 1] - x[0];
  // A near-constant sample would make the correlation meaningless, so it returns -3.
  if (!(Range > 1e-19 * std::max(1.0, std::fabs(x[0])))) return -3;
  // W as the squared correlation of the scaled values with the antisymmetric coefficients.
  auto Coef = [&a, n](int i) {
    const int j = n + 1 - i;
    if (i == j) return 0.0;
    return i < j ? -a[static_cast<size_t>(i)] : a[static_cast<size_t>(j)];
  };
  double Sa = 0, Sx = 0;
  for (int i = 1; i <= N1; ++i) {
    Sa += Coef(i);
    // Dividing by Range keeps the sums of squares in scale for any data magnitude.
    Sx += x[static_cast<size_t>(i) - 1] / Range;
  }
  Sa /= N1;
  Sx /= N1;
  double Ssa = 0, Ssx = 0, Sax = 0;
  for (int i = 1; i <= N1; ++i) {
    const double Asa = Coef(i) - Sa;
    const double Xsx = x[static_cast<size_t>(i) - 1] / Range - Sx;
    Ssa += Asa * Asa;
    Ssx += Xsx * Xsx;
    Sax += Asa * Xsx;
  }
  const double Ssassx = std::sqrt(Ssa * Ssx);
  // 1 - r^2 is formed as (S - Sax)(S + Sax)/(Ssa Ssx), which avoids cancellation when the
  // correlation is close to 1; W is then r^2.
  const double W1 = (Ssassx - Sax) * (Ssassx + Sax) / (Ssa * Ssx);
  W = 1 - W1;
  p = ShapiroWilkIntegral(W, n, N1);
  return 0;
}

// ---- signed-rank ----

double WilcoxonSRQuantile(int n, double Alpha, bool TwoSided) {
  // Sizes 8..1000000 and levels of about 0.0005..0.2 are accepted, with slack for rounding at the
  // ends; anything else gives -1.
  if (n < 8 || n > 1000000 || !(Alpha >= 4.99999e-4) || Alpha > 0.20000001) return -1.0;
  // The table is two-sided, so a one-sided Alpha is looked up at the two-sided level 2 Alpha.
  const double a = TwoSided ? Alpha : 2 * Alpha;
  if (n <= 100) {
    // Columns with -1 entries are left out: the 0.001 column for n = 9 and 10, and for n = 8 also
    // the 0.01 column.
    const int Levels = (n == 8) ? 3 : (n <= 10 ? 4 : 5);
    TCurveFit Fit;
    // A parabola of T over the logarithm of the level, evaluated at ln a, interpolates between the
    // tabulated levels.
    for (int j = 0; j < Levels; ++j) Fit.EnterStatValue(std::log(kWilcoxonLevels[j]), kWilcoxon[n - 8][j]);
    double k0 = 0, k1 = 0, k2 = 0, Q = 0;
    Fit.CalcParabolFit(k0, k1, k2, Q);
    const double la = std::log(a);
    const double T = std::nearbyint(k0 + k1 * la + k2 * la * la);
    return T < 0 ? 0.0 : T;
  }
  // Beyond the table, the normal approximation is used, with mean n(n+1)/4 and variance
  // n(n+1)(2n+1)/24. For n = 200 and a = 0.05, this is 10050 - 1.96 * 819.6, about 8444.
  const double z = -nDistriQuantile(a / 2);
  const double dn = n;
  return std::nearbyint(dn * (dn + 1) / 4 - z * std::sqrt(dn * (dn + 1) * (2 * dn + 1) / 24));
}

// ---- runs ----

double ExactRunsTest(int n1, int n2, int Runs) {
  // The result is P(number of runs <= Runs) when the two groups have n1 and n2 elements; invalid
  // input gives 0.
  if (n1 < 0 || n2 < 0 || Runs < 2) return 0.0;
  const int64_t a = std::min(n1, n2), b = std::max(n1, n2);
  if (a == 0) return 0.0;  // no arrangement has two or more runs
  // Alternating elements give the maximum: 2a runs when the groups are equal in size, else 2a + 1.
  const int64_t MaxRuns = (a == b) ? 2 * a : 2 * a + 1;
  if (Runs >= MaxRuns) return 1.0;
  if (a + b <= kMaxExactRuns) {
    const int ia = static_cast<int>(a), ib = static_cast<int>(b);
    uint64_t Sum = 0;
    for (int r = 2; r <= Runs; ++r) {
      const int k = r / 2;
      // Even r = 2k uses k blocks of each kind; odd r = 2k+1 has one kind with an extra block. For
      // a = 2, b = 3 and Runs = 3: (2 + 3)/C(5,2) = 5/10 = 0.5.
      if (r % 2 == 0)
        Sum += 2 * Binom66(ia - 1, k - 1) * Binom66(ib - 1, k - 1);
      else
        Sum += Binom66(ia - 1, k) * Binom66(ib - 1, k - 1) + Binom66(ia - 1, k - 1) * Binom66(ib - 1, k);
    }
    return static_cast<double>(Sum) / static_cast<double>(Binom66(ia + ib, ia));
  }
  // e_k = C(a-1, k-1) C(b-1, k-1) / C(a+b, a): P(2k runs) = 2 e_k, P(2k+1 runs) =
  // e_k (a + b - 2k) / k, e_{k+1} = e_k (a - k)(b - k) / k^2. Only the k within 80
  // standard deviations of the mean number of runs contribute in extended precision.
  const Extended ea = static_cast<Extended>(a), eb = static_cast<Extended>(b), N = ea + eb;
  // The mean and standard deviation of the run count set the window of k to sum; terms beyond 80
  // standard deviations are negligible.
  const Extended Mean = 2 * ea * eb / N + 1;
  const Extended Sd = std::sqrt(2 * ea * eb * (2 * ea * eb - N) / (N * N * (N - 1)));
  // k starts at 1 and stops at a, and never beyond Runs/2 + 1, since larger k give more runs than
  // Runs.
  const int64_t KLo = std::max<int64_t>(1, static_cast<int64_t>(std::floor((Mean - 80 * Sd) / 2)) - 2);
  const int64_t KHi = std::min<int64_t>({a, static_cast<int64_t>(Runs) / 2 + 1,
                                         static_cast<int64_t>(std::ceil((Mean + 80 * Sd) / 2)) + 2});
  auto LnC = [](Extended m, Extended k) {
    return LogAbsGamma(m + 1) - LogAbsGamma(k + 1) - LogAbsGamma(m - k + 1);
  };
  // The starting term e_KLo is formed in logarithms, so the huge binomial coefficients cancel
  // without overflow.
  Extended LogE = LnC(ea - 1, static_cast<Extended>(KLo - 1)) + LnC(eb - 1, static_cast<Extended>(KLo - 1)) - LnC(N, ea);
  Extended Sum = 0;
  for (int64_t k = KLo; k <= KHi; ++k) {
    const Extended ek = std::exp(LogE);
    const Extended ekd = static_cast<Extended>(k);
    if (2 * k <= Runs) Sum += 2 * ek;
    // The odd-run term e_k (N - 2k)/k is the sum of the two odd-run products of the exact branch,
    // folded into one expression.
    if (2 * k + 1 <= Runs) Sum += ek * (N - 2 * ekd) / ekd;
    // Stop before a - k or b - k reaches 0, where the log of the next ratio would be undefined.
    if (k >= a || k >= b) break;
    LogE += std::log((ea - ekd) * (eb - ekd) / (ekd * ekd));
  }
  // Rounding can push the sum just above 1, so it is capped.
  return static_cast<double>(std::min<Extended>(Sum, 1));
}

// Bits 0 .. Size() inclusive are read, matching RunsTestSerial, which calls SetSize(n - 1) for n
// bits. R starts at 1 and grows at each change of bit.
bool RunsTest(const TBitFld* Bits, double& p) {
  p = -1.0;
  if (Bits == nullptr) return false;
  const int Size = Bits->Size();
  int64_t n1 = 0, n0 = 0, R = 1;
  for (int i = 0; i <= Size; ++i) {
    const bool b = Bits->GetBit(i);
    if (b)
      ++n1;
    else
      ++n0;
    if (i > 0 && b != Bits->GetBit(i - 1)) ++R;
  }
  // If either count exceeds 25, the normal approximation of the run count is used; otherwise the
  // exact distribution is summed.
  if (n1 > 25 || n0 > 25) {
    const double d1 = static_cast<double>(n1), d0 = static_cast<double>(n0), s = d1 + d0;
    const double Mu = 2 * d1 * d0 / s + 1;
    const double Sigma = std::sqrt(2 * d1 * d0 * (2 * d1 * d0 - d1 - d0) / (s * s * (s - 1)));
    // Sigma is 0 when one of the counts is 0 (all bits equal); p is then reported as 0.
    if (Sigma == 0) {
      p = 0.0;
      return true;
    }
    const double z = (static_cast<double>(R) - Mu) / Sigma;
    // Each tail directly (full precision also where it is tiny).
    p = detail::NormalCdf(-std::fabs(z));
  } else {
    // The exact branch gives the lower tail P(runs <= R), while the normal branch gives the
    // one-tail probability beyond |z|.
    p = ExactRunsTest(static_cast<int>(n1), static_cast<int>(n0), static_cast<int>(R));
  }
  // True marks a result below the fixed 5 % level.
  return p < 0.05;
}

bool RunsTestSerial(const TVector* Data, double& p) {
  p = -1.0;
  if (Data == nullptr) return false;
  const int n = Data->NrOfElem();
  double Q1 = 0, Median = 0, Q3 = 0;
  // A failed quartile computation returns false, with p left at -1.
  if (!Data->Quartiles(1, n, Q1, Median, Q3)) return false;
  TBitFld Bits;
  Bits.SetSize(n - 1);
  // Values equal to the median count as 0 bits, because the comparison is strict.
  for (int i = 1; i <= n; ++i) Bits.SetBit(i - 1, Data->Elem(i) > Median);
  return RunsTest(&Bits, p);
}

// ---- analysis of variance ----

double Anova1F(const TVector* Data, const TIntVector* Groups, double& SSB, double& SSW, double& SST, int& dfB,
               int& dfW, int& dfT, double& F) {
  // Returns: the F upper-tail p-value; -1 for null input or fewer than 2 groups, -2 when there is
  // no within-group degree of freedom, -3 when all values are equal.
  if (Data == nullptr || Groups == nullptr) return -1.0;
  const int N = Data->NrOfElem();
  std::unordered_map<int, size_t> Index;
  std::vector<double> T;
  std::vector<int64_t> Cnt;
  double Sx = 0, Sxx = 0;
  for (int i = 1; i <= N; ++i) {
    const int Label = Groups->Elem(i);
    // try_emplace gives a new label the next slot, so the groups are numbered in order of first
    // appearance.
    auto [It, New] = Index.try_emplace(Label, T.size());
    if (New) {
      T.push_back(0.0);
      Cnt.push_back(0);
    }
    const double x = Data->Elem(i);
    T[It->second] += x;
    ++Cnt[It->second];
    Sx += x;
    Sxx += x * x;
  }
  const int k = static_cast<int>(T.size());
  if (k < 2) return -1.0;
  if (k >= N) return -2.0;
  // Sums-of-squares form with correction C = (sum x)^2/N. For groups {1, 2} and {3, 5}: C = 30.25,
  // Sg = 36.5, SSB = 6.25, SSW = 2.5, and F = 6.25/1.25 = 5 with 1 and 2 degrees of freedom.
  const double C = Sx * Sx / N;
  double Sg = 0;
  for (size_t g = 0; g < T.size(); ++g) Sg += T[g] * T[g] / static_cast<double>(Cnt[g]);
  SSB = Sg - C;
  SSW = Sxx - Sg;
  SST = Sxx - C;
  dfB = k - 1;
  dfW = N - k;
  dfT = N - 1;
  const double MSB = SSB / dfB;
  const double MSW = SSW / dfW;
  if (MSW != 0) {
    F = MSB / MSW;
    return detail::FDistriUpper(F, dfB, dfW);
  }
  // If there is no within-group spread but the means differ, F is set to uc_MaxReal and p to 0.
  if (MSB != 0) {
    F = uc_MaxReal;
    return 0.0;
  }
  F = 0.0;
  return -3.0;
}

// ---- two-sample tests ----

double Perform2SampleTTest(const TVector* Data1, const TVector* Data2, TtTestVersion Version, bool TwoSided,
                           double& t, double& Mean1, double& Mean2, double& StdDev1, double& StdDev2,
                           double& StdErrDiff, int& df) {
  // All outputs are zeroed first, so an early return leaves zeros.
  t = Mean1 = Mean2 = StdDev1 = StdDev2 = StdErrDiff = 0.0;
  df = 0;
  if (Data1 == nullptr || Data2 == nullptr) return -1.0;
  const std::vector<double> x = Values(Data1), y = Values(Data2);
  const size_t n1 = x.size(), n2 = y.size();
  if (n1 < 2 || n2 < 2) return -1.0;
  // The paired version matches elements by position, so the sizes must agree.
  if (Version == TtTestVersion::ttPaired && n1 != n2) return -1.0;
  double V1 = 0, V2 = 0;
  MeanAndVariance(x, Mean1, V1);
  MeanAndVariance(y, Mean2, V2);
  StdDev1 = std::sqrt(V1);
  StdDev2 = std::sqrt(V2);
  const double d1 = static_cast<double>(n1), d2 = static_cast<double>(n2);
  double Diff = Mean1 - Mean2;
  switch (Version) {
    case TtTestVersion::ttPaired: {
      std::vector<double> d(n1);
      for (size_t i = 0; i < n1; ++i) d[i] = x[i] - y[i];
      double Md = 0, Vd = 0;
      MeanAndVariance(d, Md, Vd);
      Diff = Md;
      // For paired data, Diff and its standard error come from the differences, while Mean1 and
      // Mean2 still report the two samples.
      StdErrDiff = std::sqrt(Vd / d1);
      df = static_cast<int>(n1 - 1);
      break;
    }
    case TtTestVersion::ttHomoScedastic: {
      // Pooled variance with n1 + n2 - 2 degrees of freedom; the degrees of freedom are capped at
      // INT_MAX for very large samples.
      const double Vp = ((d1 - 1) * V1 + (d2 - 1) * V2) / (d1 + d2 - 2);
      StdErrDiff = std::sqrt(Vp * (1 / d1 + 1 / d2));
      df = static_cast<int>(std::min<size_t>(n1 + n2 - 2, INT_MAX));
      break;
    }
    default: {
      const double e1 = V1 / d1, e2 = V2 / d2;
      StdErrDiff = std::sqrt(e1 + e2);
      // Welch-Satterthwaite degrees of freedom, floored and kept at least 1; a NaN or infinite
      // value, for example when both variances are 0, gives 1. For n1 = n2 = 10, V1 = 1 and V2 =
      // 4, the value is 0.25/0.01889, about 13.2, so df is 13.
      const double Dfw = (e1 + e2) * (e1 + e2) / (e1 * e1 / (d1 - 1) + e2 * e2 / (d2 - 1));
      df = std::isfinite(Dfw) ? static_cast<int>(std::clamp(std::floor(Dfw), 1.0, static_cast<double>(INT_MAX))) : 1;
      break;
    }
  }
  // With no standard error, equal means give p = 1. Otherwise t is set to plus or minus uc_MaxReal
  // and p is 0 in the direction of the difference.
  if (!(StdErrDiff > 0)) {
    if (Diff == 0) {
      t = 0.0;
      return 1.0;
    }
    t = Diff > 0 ? uc_MaxReal : -uc_MaxReal;
    if (TwoSided) return 0.0;
    return Diff > 0 ? 0.0 : 1.0;
  }
  t = Diff / StdErrDiff;
  // Two-sided p is 2 P(T <= -|t|), capped at 1. One-sided p is P(T >= t), which tests whether
  // Mean1 exceeds Mean2.
  if (TwoSided) return std::min(1.0, 2 * tDistriIntegral(-std::fabs(t), df));
  return tDistriIntegral(-t, df);
}

// This overload discards all the detail outputs.
double Perform2SampleTTest(const TVector* Data1, const TVector* Data2, TtTestVersion Version, bool TwoSided) {
  double t = 0, m1 = 0, m2 = 0, s1 = 0, s2 = 0, se = 0;
  int df = 0;
  return Perform2SampleTTest(Data1, Data2, Version, TwoSided, t, m1, m2, s1, s2, se, df);
}

double PerformMannWhitneyUTest(const TVector* Data1, const TVector* Data2, bool TwoSided, double& U) {
  U = 0.0;
  if (Data1 == nullptr || Data2 == nullptr) return -1.0;
  const int n1 = Data1->NrOfElem(), n2 = Data2->NrOfElem();
  const size_t N = static_cast<size_t>(n1) + static_cast<size_t>(n2);
  std::vector<std::pair<double, int>> Pool;
  Pool.reserve(N);
  for (int i = 1; i <= n1; ++i) Pool.emplace_back(Data1->Elem(i), 1);
  for (int i = 1; i <= n2; ++i) Pool.emplace_back(Data2->Elem(i), 2);
  // NaN values sort last and never compare equal to anything, so each NaN forms its own rank
  // group.
  std::sort(Pool.begin(), Pool.end(),
            [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return LessNaNLast(a.first, b.first); });
  double R1 = 0, TieSum = 0;
  bool Ties = false;
  for (size_t i = 0; i < N;) {
    size_t j = i + 1;
    while (j < N && Pool[j].first == Pool[i].first) ++j;
    const double t = static_cast<double>(j - i);
    // Tied values share their mean rank. For example, three equal values at sorted positions 4..6
    // (i = 3, j = 6) each get rank (4 + 6)/2 = 5.
    const double Mid = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2;
    for (size_t r = i; r < j; ++r)
      if (Pool[r].second == 1) R1 += Mid;
    if (t > 1) {
      Ties = true;
      // Each tie group adds t^3 - t to the variance correction.
      TieSum += t * t * t - t;
    }
    i = j;
  }
  const double d1 = n1, d2 = n2, dN = static_cast<double>(N);
  // U = R1 - n1(n1+1)/2, the number of pairs with the sample-1 value larger, where ties count one
  // half.
  U = R1 - d1 * (d1 + 1) / 2;
  double PLow = 0, PHigh = 0;  // P(U' <= U), P(U' >= U)
  // The exact distribution is used only without ties and with n1*n2 <= 10000, the range where
  // UDistriIntegral counts exactly.
  if (!Ties && d1 * d2 <= 10000) {
    const int u = static_cast<int>(std::nearbyint(U));
    PLow = UDistriIntegral(u, n1, n2);
    // By the symmetry of U, P(U' >= u) = P(U' <= n1*n2 - u).
    PHigh = UDistriIntegral(n1 * n2 - u, n1, n2);
  } else {
    const double Mu = d1 * d2 / 2;
    // This is the tie-corrected variance n1 n2/12 * ((N + 1) - sum(t^3 - t)/(N(N - 1))).
    const double Var = d1 * d2 / 12 * ((dN + 1) - TieSum / (dN * (dN - 1)));
    // All values tied leaves no variance, so p is 1.
    if (!(Var > 0)) return 1.0;
    const double Sigma = std::sqrt(Var);
    // Continuity correction: half a unit toward the centre on each tail.
    PLow = detail::NormalCdf((U + 0.5 - Mu) / Sigma);
    PHigh = detail::NormalCdf(-(U - 0.5 - Mu) / Sigma);
  }
  if (TwoSided) return std::min(1.0, 2 * std::min(PLow, PHigh));
  // The one-sided p is P(U' >= U), which tests whether sample 1 tends to the larger values.
  return std::min(1.0, PHigh);
}

// ---- density ----

void EstimateProbDensity(TVector* Data, TVector* Density, double Low, double High, double Smoothing,
                         double Window, int NumSteps, int& IxMin, int& IxMax, const TProbDensityFeedback& Feedback) {
  // Adaptive Gaussian kernel estimate on Steps + 1 equally spaced points from Low to High. Each
  // value's bandwidth is Smoothing times the mean gap between its neighbours within Window. IxMin
  // and IxMax receive the 1-based grid positions of the smallest and largest density.
  if (Data == nullptr || Density == nullptr) return;
  // The grid size is clamped to 10..10000 steps.
  const int Steps = std::clamp(NumSteps, 10, 10000);
  if (!(Smoothing > 0)) Smoothing = 1.0;
  // This sorts the caller's data in place; the neighbour search below needs sorted values.
  Data->SortElems(true, 0, 0);
  const int n = Data->NrOfElem();
  const double* x = Data->Data();  // x[i - 1] is x_i
  // Progress runs over n bandwidth steps plus Steps + 1 grid points.
  const double Total = static_cast<double>(n) + Steps;
  std::vector<double> w(static_cast<size_t>(n), Window);
  for (int i = 1; i <= n; ++i) {
    const double xi = x[i - 1];
    double Sum = 0;
    int c = 0;
    // The loop walks down from the upper neighbour, adding gaps while the values stay within
    // Window of xi. The next loop walks up from the lower neighbour in the same way.
    for (int j = std::min(i + 1, n); j >= 2 && std::fabs(x[j - 1] - xi) < Window; --j) {
      Sum += x[j - 1] - x[j - 2];
      ++c;
    }
    for (int j = std::max(i - 1, 1); j <= n - 1 && std::fabs(x[j - 1] - xi) < Window; ++j) {
      Sum += x[j] - x[j - 1];
      ++c;
    }
    // With no neighbour within Window, the bandwidth stays Window. With only zero gaps (duplicate
    // values), it becomes Window/c.
    if (c > 0) w[static_cast<size_t>(i - 1)] = (Sum != 0) ? Sum / c : Window / c;
    if (Feedback) Feedback(nullptr, i, 100.0 * i / Total);
  }
  std::vector<double> Sigma(static_cast<size_t>(n));
  for (size_t i = 0; i < Sigma.size(); ++i) {
    Sigma[i] = Smoothing * w[i];
    // A zero bandwidth falls back to Smoothing, so the kernel below never divides by zero.
    if (Sigma[i] == 0) Sigma[i] = Smoothing;
  }
  Density->Resize(Steps + 1);
  double* D = Density->Data();
  const double Factor = uc_sqrt2pitom1 / n;
  double Max = 0, Min = uc_MaxDouble;
  for (int s = 0; s <= Steps; ++s) {
    // The first point is Low and the last is High; for Steps = 10 the spacing is (High - Low)/10.
    const double X = Low + s * (High - Low) / Steps;
    double Sum = 0;
    for (int i = 0; i < n; ++i) {
      const double z = (X - x[i]) / Sigma[static_cast<size_t>(i)];
      Sum += std::exp(-0.5 * (z * z)) / Sigma[static_cast<size_t>(i)];
    }
    const double v = Factor * Sum;
    D[s] = v;
    if (v > Max) {
      Max = v;
      // The strict comparisons report the first grid point that reaches an extreme. Both indices
      // are 1-based.
      IxMax = s + 1;
    }
    if (v < Min) {
      Min = v;
      IxMin = s + 1;
    }
    if (Feedback) Feedback(nullptr, n + s + 1, 100.0 * (n + s + 1) / Total);
  }
  Density->Changed();
}

}  // namespace nuv
