// File: nuv/math2/polygon.h
// Planar point sets and polygons (TPDblArray, implicitly closed from the last vertex
// back to the first): point-in-polygon test, signed area, bounding rectangle,
// point-in-convex-hull test, convex hull, and great-circle distance on a sphere.
#pragma once

#include "nuv/base/Types.h"

namespace nuv {

// Great-circle distance of two points on a sphere of the given Radius; latitudes and
// longitudes in degrees. With the angles in radians:
// h = cos(Lat1)*cos(Lat2)*cos(Long1 - Long2) + sin(Lat1)*sin(Lat2), clamped to
// [-1, 1]; the result is Radius * arccos(h), in the unit of Radius. Identical
// coordinates give exactly 0, antipodes Radius * pi. Being an arccos form, the result
// carries an absolute error of up to about Radius * 1e-8 for nearly identical points.
NUV_API double SphereGreatCircleDist(double Radius, double Lat1, double Long1, double Lat2, double Long2);

// True only when (x, y) lies strictly inside the polygon; points on an edge or a
// vertex give false. Crossing test by sign product: every edge contributes -1 (a
// crossing of the horizontal ray to the right of the point), +1 (no crossing) or 0
// (the point lies on the edge); the point is inside when the product, started at -1,
// ends at +1. Self-intersecting polygons follow the even-odd rule. An empty polygon
// gives false.
NUV_API bool PointIsInsidePolygon(double x, double y, const TPDblArray& Polygon);

// Signed area by the trapezoid formula, positive for counter-clockwise vertices (y
// axis up): 1/2 * [(x_n - x_0)(y_n + y_0) + sum_{i=0..n-1} (x_i - x_{i+1})(y_i + y_{i+1})],
// n the last index, summed in this order in double. Fewer than three vertices give 0.
NUV_API double PolygonArea(const TPDblArray& Polygon);

// The bounding rectangle of the vertices: MinX, MinY, MaxX, MaxY start at vertex 0
// and take the minimum and maximum over all further vertices. An empty polygon sets
// all four outputs to 0.
NUV_API void OuterRectOfPolygon(const TPDblArray& Polygon, double& MinX, double& MinY, double& MaxX,
                                double& MaxY);

// True when (x, y) lies strictly to the left of every directed edge of Hull, that is
// (x - x_i)(y_i - y_j) + (y - y_i)(x_j - x_i) > 0 for the closing edge (last, first)
// and every edge (i, i+1); the test stops at the first edge that fails. For a
// counter-clockwise convex hull (as Convex2DHull returns it) this means strictly
// inside; border points, every point for a clockwise hull, and an empty hull give false.
NUV_API bool PointIsInsideConvexHull(double x, double y, const TPDblArray& Hull);

// The convex hull of Points, counter-clockwise, in Hull (Points and Hull may be the
// same array). Up to three points are copied unchanged. Otherwise every point is
// taken relative to the centroid, the points are ordered by the angle of that offset
// (measured from the downward direction, counter-clockwise; comb sort with shrink
// factor 1.3, not stable), and:
// 1. a point at the centroid itself is dropped (unless all points are there), and of
//    points in the same direction from the centroid (angles within 1e-4 rad, the
//    comparison running on cyclically at most once round) only the farthest is kept
//    (the later one of two equally far);
// 2. a cyclic scan of 2n steps over the surviving triples (p, m, q) removes the middle
//    point m when the line through m parallel to the chord p-q is not farther from
//    the centroid than the chord (for a vertical chord: when m is not beyond it),
//    then steps back; otherwise it steps forward. Where p and q are pi or more apart
//    as seen from the centroid, the distance comparison cannot tell the sides of the
//    chord apart, and m is removed when p, m, q make no left turn instead. The scan starts with the first three surviving
//    points and stops when only two points are left.
// Hull vertices closer than 1e-4 rad in direction from the centroid are merged by
// step 1, so a hull may miss a vertex that lies within about 1e-4 times its distance
// from the centroid of the hull's border. Points exactly on a hull edge are normally
// removed, but rounding may keep one.
// Hull receives the surviving input points, unchanged, in angle order. Degenerate sets
// give degenerate hulls: points that all coincide give one point, collinear points the
// two extreme points of their line.
NUV_API void Convex2DHull(const TPDblArray& Points, TPDblArray& Hull);

}  // namespace nuv
