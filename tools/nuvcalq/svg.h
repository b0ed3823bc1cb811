// File: tools/nuvcalq/svg.h
// The one SVG writer of nuvcalq's pictures: a canvas (800 x 500 by default, viewBox
// set, white background, sans-serif text) with primitives, plot panels with 1-2-5 axes
// laid out by the library's CalcScalePars, a colour-blind-safe palette (Okabe-Ito) for
// categories and viridis with a colour bar for heat maps. The same drawing gives the
// same bytes: coordinates are written with two decimals, nothing depends on the clock.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace nuvcalq::svg {

struct Box {
  double X = 0, Y = 0, W = 0, H = 0;
  bool Overlaps(const Box& B) const { return X < B.X + B.W && B.X < X + W && Y < B.Y + B.H && B.Y < Y + H; }
};

// Okabe-Ito colours, most distinct first; Category(k) cycles through them.
extern const std::array<const char*, 8> OkabeIto;
inline const char* Category(std::size_t k) { return OkabeIto[k % OkabeIto.size()]; }
inline constexpr const char* Ink = "#333333";     // text and axes
inline constexpr const char* Muted = "#999999";   // raw data behind a result
// The viridis colour at t in 0..1 (clamped).
std::string Viridis(double t);

// XML text with & < > " escaped.
std::string Escape(const std::string& s);

class Canvas {
 public:
  explicit Canvas(double Width = 800, double Height = 500);
  double Width() const { return FW; }
  double Height() const { return FH; }

  // Title centred at the top.
  void Title(const std::string& Text);
  void Line(double x1, double y1, double x2, double y2, const std::string& Colour, double Width = 1,
            const std::string& Dash = "", const std::string& Clip = "");
  void Polyline(const std::vector<std::pair<double, double>>& P, const std::string& Colour, double Width = 1.5,
                const std::string& Clip = "", const std::string& Dash = "");
  void Polygon(const std::vector<std::pair<double, double>>& P, const std::string& Fill, double FillOpacity,
               const std::string& Stroke, double Width = 1.5, const std::string& Clip = "");
  void Circle(double x, double y, double r, const std::string& Fill, const std::string& Stroke = "",
              const std::string& Clip = "", double Opacity = 1);
  void Cross(double x, double y, double Size, const std::string& Colour, double Width = 2.5,
             const std::string& Clip = "");
  void Rect(double x, double y, double w, double h, const std::string& Fill, const std::string& Stroke = "",
            const std::string& Tooltip = "", const std::string& Clip = "");
  // Text at (x, y) (baseline); Anchor start, middle or end; Rotate in degrees about
  // (x, y). Text wider than MaxWidth (estimated) is shortened with an ellipsis and
  // keeps its full wording in a tooltip.
  void Text(double x, double y, const std::string& Text, double Size = 12, const std::string& Anchor = "start",
            double Rotate = 0, double MaxWidth = 0, const std::string& Colour = Ink, bool Bold = false);
  // A clip rectangle for data primitives; returns the id to pass as Clip.
  std::string ClipTo(const Box& B);
  // The whole document.
  std::string Str() const;
  // Writes the document; false when the file cannot be written.
  bool Save(const std::string& Path) const;

 private:
  double FW, FH;
  std::string FDefs, FBody;
  int FClips = 0;
};

// Estimated width of Text in pixels at font size Size.
double TextWidth(const std::string& Text, double Size);

// An axis: linear with 1-2-5 ticks from CalcScalePars, logarithmic with powers of ten,
// or categories at 1..n with their names.
struct Axis {
  double Lo = 0, Hi = 1;
  bool Log = false;
  std::vector<double> Ticks;
  std::vector<std::string> Labels;   // one per tick
  // About NTicks intervals covering Lo..Hi (both included, widened to whole ticks).
  static Axis Linear(double Lo, double Hi, int NTicks = 6);
  // Linear with 3 % of room on both sides, for points that must not touch the frame.
  static Axis Around(double Lo, double Hi) { return Linear(Lo - 0.03 * (Hi - Lo), Hi + 0.03 * (Hi - Lo)); }
  // Decades covering Lo..Hi (both > 0).
  static Axis Logarithmic(double Lo, double Hi);
  // Positions 1..n with the names, half a step of room at both ends.
  static Axis Categories(const std::vector<std::string>& Names);
  // The fraction 0..1 of v along the axis.
  double Fraction(double v) const;
};

// Range of values ignoring NaN (0..1 when there are none).
std::pair<double, double> Range(const std::vector<double>& V);

// A plot panel: frame, grid, ticks, tick labels, axis labels and title inside Area.
class Plot {
 public:
  Plot(Canvas& C, Box Area, const std::string& Title, const std::string& XLabel, const std::string& YLabel,
       Axis X, Axis Y);
  double PX(double x) const;
  double PY(double y) const;
  const Box& Inner() const { return FInner; }
  const std::string& Clip() const { return FClip; }
  Canvas& Svg() { return FC; }

  void Points(const std::vector<double>& X, const std::vector<double>& Y, const std::string& Colour,
              double Radius = 3, double Opacity = 0.85);
  void Curve(const std::vector<double>& X, const std::vector<double>& Y, const std::string& Colour,
             double Width = 2, const std::string& Dash = "");
  // A horizontal or vertical reference line at a data value.
  void HLine(double y, const std::string& Colour, const std::string& Dash = "4 3");
  // Marks a region (pixels) as drawn on, so that the legend keeps clear of it; Points
  // and Curve mark what they draw themselves.
  void Occupy(const Box& B);
  // Legend in the corner or side middle that covers the least marked area, the upper
  // right (or, with Left, the upper left) first: (label, colour); Marker draws dots
  // instead of line pieces.
  void Legend(const std::vector<std::pair<std::string, std::string>>& Entries, bool Marker = false,
              bool Left = false);

 private:
  Canvas& FC;
  Box FInner;
  Axis FX, FY;
  std::string FClip;
  // What the drawing covers, on a grid of TakenCell-pixel squares over the inner area
  // (row-major, FTakenCols per row): bounded however much is drawn.
  static constexpr double TakenCell = 4;
  std::size_t FTakenCols = 0, FTakenRows = 0;
  std::vector<bool> FTaken;
  // The grid cells B touches: columns C0..C1, rows R0..R1; false when none.
  bool TakenCells(const Box& B, std::size_t& C0, std::size_t& C1, std::size_t& R0, std::size_t& R1) const;
};

// A heat map of Values (row-major, Rows x Cols) with viridis colours between Lo and Hi,
// row and column labels, optional cell texts and a colour bar labelled BarLabel.
void HeatMap(Canvas& C, Box Area, const std::string& Title, const std::vector<double>& Values, std::size_t Rows,
             std::size_t Cols, double Lo, double Hi, const std::vector<std::string>& RowLabels,
             const std::vector<std::string>& ColLabels, const std::vector<std::string>& CellTexts,
             const std::string& BarLabel);

}  // namespace nuvcalq::svg
