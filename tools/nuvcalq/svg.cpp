// File: tools/nuvcalq/svg.cpp
#include "svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "nuv/base/Strings.h"
#include "nuv/math1/conversion.h"
#include "nuv/math1/scalar.h"

namespace nuvcalq::svg {

// Eight colours that Category(k) picks by k modulo 8, so the ninth category reuses the first
// colour.
const std::array<const char*, 8> OkabeIto = {"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                             "#E69F00", "#56B4E9", "#F0E442", "#000000"};

namespace {

// Formats every coordinate and size with two decimals. Magnitudes below 0.005 print as 0.00, so
// -0.004 gives "0.00" rather than "-0.00", and 3.14159 gives "3.14".
std::string Num(double v) {
  char Buf[32];
  std::snprintf(Buf, sizeof Buf, "%.2f", std::abs(v) < 5e-3 ? 0.0 : v);
  return Buf;
}

// An empty Clip adds no attribute; otherwise it refers to an id returned by Canvas::ClipTo.
std::string ClipAttr(const std::string& Clip) {
  return Clip.empty() ? std::string() : " clip-path=\"url(#" + Clip + ")\"";
}

// Joins pairs as "x,y" separated by single spaces. Pairs with a NaN or infinite coordinate are
// dropped, so the shape runs straight between the finite points around them instead of breaking.
std::string Points(const std::vector<std::pair<double, double>>& P) {
  std::string S;
  for (const auto& [x, y] : P) {
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    if (!S.empty()) S += ' ';
    S += Num(x) + "," + Num(y);
  }
  return S;
}

}  // namespace

// Interpolates linearly between ten anchor colours. t is scaled to 0..9, k is the lower anchor and
// f the fraction past it. For t = 0.5, t becomes 4.5, k = 4 and f = 0.5, so each channel is the
// rounded midpoint of anchors 4 and 5. NaN and both infinities map to the first anchor.
std::string Viridis(double t) {
  static const unsigned char Anchor[10][3] = {{0x44, 0x01, 0x54}, {0x48, 0x28, 0x78}, {0x3E, 0x4A, 0x89},
                                              {0x31, 0x68, 0x8E}, {0x26, 0x82, 0x8E}, {0x1F, 0x9E, 0x89},
                                              {0x35, 0xB7, 0x79}, {0x6D, 0xCD, 0x59}, {0xB4, 0xDE, 0x2C},
                                              {0xFD, 0xE7, 0x25}};
  if (!std::isfinite(t)) t = 0;
  t = std::clamp(t, 0.0, 1.0) * 9;
  // Capping k at 8 keeps k + 1 inside the table when t is exactly 9 (input 1): then f = 1 and the
  // last anchor comes out.
  const int k = std::min(8, static_cast<int>(t));
  const double f = t - k;
  char Buf[8];
  int C[3];
  for (int i = 0; i < 3; ++i) C[i] = static_cast<int>(std::lround(Anchor[k][i] + f * (Anchor[k + 1][i] - Anchor[k][i])));
  std::snprintf(Buf, sizeof Buf, "#%02X%02X%02X", C[0], C[1], C[2]);
  return Buf;
}

// Apostrophes are left as they are, so the result is meant for element text or double-quoted
// attributes, which are the only kind written here. Bytes of 128 and above pass through, so UTF-8
// text survives.
std::string Escape(const std::string& s) {
  std::string E;
  for (char ch : s) {
    switch (ch) {
      case '&': E += "&amp;"; break;
      case '<': E += "&lt;"; break;
      case '>': E += "&gt;"; break;
      case '"': E += "&quot;"; break;
      default:
        // Control bytes are not allowed in XML 1.0 text.
        if (static_cast<unsigned char>(ch) < 32 && ch != '\t') E += ' ';
        else E += ch;
    }
  }
  return E;
}

// For example, "µm" is three bytes but two code points, which gives 2 × 12 × 0.58 = 13.92 pixels
// at size 12.
double TextWidth(const std::string& Text, double Size) {
  // Code points (UTF-8 continuation bytes do not count), 0.58 em each.
  std::size_t n = 0;
  for (unsigned char ch : Text)
    if ((ch & 0xC0) != 0x80) ++n;
  return static_cast<double>(n) * Size * 0.58;
}

Canvas::Canvas(double Width, double Height) : FW(Width), FH(Height) {}

// The title is centred at half the canvas width on baseline 24, bold at size 16, and cut to leave
// 10 pixels of margin on each side.
void Canvas::Title(const std::string& Text) { this->Text(FW / 2, 24, Text, 16, "middle", 0, FW - 20, Ink, true); }

// Appends one line element to the body. The dash array is written only when Dash is non-empty.
// Colour and Dash are inserted without escaping.
void Canvas::Line(double x1, double y1, double x2, double y2, const std::string& Colour, double Width,
                  const std::string& Dash, const std::string& Clip) {
  FBody += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) +
           "\" stroke=\"" + Colour + "\" stroke-width=\"" + Num(Width) + "\"" +
           (Dash.empty() ? "" : " stroke-dasharray=\"" + Dash + "\"") + ClipAttr(Clip) + "/>\n";
}

// fill="none" keeps an open curve from being closed into a filled shape. Round joins soften sharp
// bends.
void Canvas::Polyline(const std::vector<std::pair<double, double>>& P, const std::string& Colour, double Width,
                      const std::string& Clip, const std::string& Dash) {
  FBody += "<polyline points=\"" + Points(P) + "\" fill=\"none\" stroke=\"" + Colour + "\" stroke-width=\"" +
           Num(Width) + "\" stroke-linejoin=\"round\"" + (Dash.empty() ? "" : " stroke-dasharray=\"" + Dash + "\"") +
           ClipAttr(Clip) + "/>\n";
}

// FillOpacity goes through Num, so values below 0.005 are written as 0.
void Canvas::Polygon(const std::vector<std::pair<double, double>>& P, const std::string& Fill, double FillOpacity,
                     const std::string& Stroke, double Width, const std::string& Clip) {
  FBody += "<polygon points=\"" + Points(P) + "\" fill=\"" + Fill + "\" fill-opacity=\"" + Num(FillOpacity) +
           "\" stroke=\"" + Stroke + "\" stroke-width=\"" + Num(Width) + "\"" + ClipAttr(Clip) + "/>\n";
}

// A circle with a non-finite centre is skipped without notice. fill-opacity is written only below
// 1, and stroke only when one is given.
void Canvas::Circle(double x, double y, double r, const std::string& Fill, const std::string& Stroke,
                    const std::string& Clip, double Opacity) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  FBody += "<circle cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" r=\"" + Num(r) + "\" fill=\"" + Fill + "\"" +
           (Opacity < 1 ? " fill-opacity=\"" + Num(Opacity) + "\"" : "") +
           (Stroke.empty() ? "" : " stroke=\"" + Stroke + "\"") + ClipAttr(Clip) + "/>\n";
}

// Draws each diagonal twice: first in white, 2 pixels wider, then in Colour on top. This gives a
// halo that keeps the cross visible over lines and points of any colour. The order matters because
// later elements paint over earlier ones.
void Canvas::Cross(double x, double y, double Size, const std::string& Colour, double Width,
                   const std::string& Clip) {
  Line(x - Size, y - Size, x + Size, y + Size, "#FFFFFF", Width + 2, "", Clip);
  Line(x - Size, y + Size, x + Size, y - Size, "#FFFFFF", Width + 2, "", Clip);
  Line(x - Size, y - Size, x + Size, y + Size, Colour, Width, "", Clip);
  Line(x - Size, y + Size, x + Size, y - Size, Colour, Width, "", Clip);
}

// A negative width or height is flipped by moving the origin; for example x = 10, w = -4 becomes x
// = 6, w = 4. A non-empty Tooltip becomes a title child, so the rect then needs an end tag instead
// of self-closing.
void Canvas::Rect(double x, double y, double w, double h, const std::string& Fill, const std::string& Stroke,
                  const std::string& Tooltip, const std::string& Clip) {
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  FBody += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(w) + "\" height=\"" + Num(h) +
           "\" fill=\"" + Fill + "\"" + (Stroke.empty() ? "" : " stroke=\"" + Stroke + "\"") + ClipAttr(Clip);
  FBody += Tooltip.empty() ? "/>\n" : "><title>" + Escape(Tooltip) + "</title></rect>\n";
}

void Canvas::Text(double x, double y, const std::string& Text, double Size, const std::string& Anchor,
                  double Rotate, double MaxWidth, const std::string& Colour, bool Bold) {
  std::string Shown = Text;
  // Cut is decided on the original text. The loop below may empty Shown completely, leaving only
  // the ellipsis when even one code point plus the ellipsis is too wide.
  const bool Cut = MaxWidth > 0 && TextWidth(Text, Size) > MaxWidth;
  if (Cut) {
    // Drop whole code points from the end until the text and the ellipsis fit.
    while (!Shown.empty() && TextWidth(Shown + "…", Size) > MaxWidth) {
      Shown.pop_back();
      while (!Shown.empty() && (static_cast<unsigned char>(Shown.back()) & 0xC0) == 0x80) Shown.pop_back();
      if (!Shown.empty() && static_cast<unsigned char>(Shown.back()) >= 0xC0) Shown.pop_back();
    }
    Shown += "…";
  }
  // "start" is the SVG default, so it is omitted. Rotation turns about the anchor point (x, y)
  // itself; -90 makes text read from bottom to top.
  FBody += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" font-size=\"" + Num(Size) + "\" fill=\"" + Colour +
           "\"" + (Anchor == "start" ? "" : " text-anchor=\"" + Anchor + "\"") +
           (Bold ? " font-weight=\"bold\"" : "") +
           (Rotate != 0 ? " transform=\"rotate(" + Num(Rotate) + " " + Num(x) + " " + Num(y) + ")\"" : "") + ">";
  // When the text is cut, the full wording goes into a title child, which viewers show as a
  // tooltip. Both strings are escaped, but Colour and Anchor are not.
  FBody += Cut ? "<title>" + Escape(Text) + "</title>" + Escape(Shown) : Escape(Shown);
  FBody += "</text>\n";
}

// Each call makes a new id (clip1, clip2, …) from this canvas's counter and adds its rectangle to
// the defs. Calling twice with the same box gives two definitions. Ids are unique only within one
// canvas.
std::string Canvas::ClipTo(const Box& B) {
  const std::string Id = "clip" + std::to_string(++FClips);
  FDefs += "<clipPath id=\"" + Id + "\"><rect x=\"" + Num(B.X) + "\" y=\"" + Num(B.Y) + "\" width=\"" + Num(B.W) +
           "\" height=\"" + Num(B.H) + "\"/></clipPath>\n";
  return Id;
}

// Writes the header, then defs (only if a clip was made), then a white background the size of the
// canvas, then the body in call order. Later primitives therefore paint over earlier ones.
std::string Canvas::Str() const {
  std::string S = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  S += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + Num(FW) + "\" height=\"" + Num(FH) +
       "\" viewBox=\"0 0 " + Num(FW) + " " + Num(FH) + "\" font-family=\"sans-serif\">\n";
  if (!FDefs.empty()) S += "<defs>\n" + FDefs + "</defs>\n";
  S += "<rect x=\"0\" y=\"0\" width=\"" + Num(FW) + "\" height=\"" + Num(FH) + "\" fill=\"#FFFFFF\"/>\n";
  return S + FBody + "</svg>\n";
}

// Binary mode writes "\n" unchanged on every platform. The flushed stream's state is false if
// opening or writing failed.
bool Canvas::Save(const std::string& Path) const {
  std::ofstream Out(Path, std::ios::binary);
  Out << Str();
  return static_cast<bool>(Out.flush());
}

// ---- axes ----

namespace {

// Tick text: fixed decimals as the step needs, engineering notation for large or tiny
// magnitudes.
std::string TickText(double v, double Step, double Magnitude) {
  // Snaps values within a billionth of a step of zero to 0, so rounding noise such as 0.1 * 3 -
  // 0.3 prints as 0 and not as a tiny negative number.
  if (std::abs(v) < Step * 1e-9) v = 0;
  // Magnitude is the larger absolute end of the range, so all ticks of one axis share a style.
  // From 1e6 up, or below 1e-3 but above 0, labels use engineering notation with 3 digits.
  if (Magnitude >= 1e6 || (Magnitude > 0 && Magnitude < 1e-3)) return nuv::EEngStr(v, 3);
  // The number of decimals follows the step. Step 0.2 gives -floor(-0.699) = 1 decimal, and step 5
  // gives 0. The 1e-9 keeps step 0.1 at 1 decimal even if log10 rounds just below -1.
  const int Decimals = std::max(0, static_cast<int>(-std::floor(std::log10(Step) + 1e-9)));
  return nuv::strff(v, 1, Decimals);
}

}  // namespace

// First cleans the range. Non-finite ends become 0..1, reversed ends are swapped, and an empty
// range is widened by 10 % of |Lo|, or by 1 at zero (5..5 becomes 4.5..5.5). CalcScalePars then
// picks the first tick and the step.
Axis Axis::Linear(double Lo, double Hi, int NTicks) {
  Axis A;
  if (!std::isfinite(Lo) || !std::isfinite(Hi)) Lo = 0, Hi = 1;
  if (Hi < Lo) std::swap(Lo, Hi);
  if (Hi == Lo) {
    const double d = Lo == 0 ? 1 : std::abs(Lo) * 0.1;
    Lo -= d, Hi += d;
  }
  nuv::Extended First = 0, Dist = 0;
  uint16_t NSub = 0;
  nuv::CalcScalePars(NTicks, Lo, Hi, First, Dist, NSub);
  const double Step = static_cast<double>(Dist);
  double T0 = static_cast<double>(First);
  // A step that is zero, negative or NaN returns the cleaned range with no ticks, so the panel
  // draws no grid for this axis.
  if (!(Step > 0)) {
    A.Lo = Lo, A.Hi = Hi;
    return A;
  }
  // Steps back one tick when the first tick lies above Lo, so that the axis starts at or below Lo.
  // The tolerance stops this from happening for a tick that equals Lo up to rounding.
  if (T0 > Lo + Step * 1e-9) T0 -= Step;
  A.Lo = T0;
  const double Magnitude = std::max(std::abs(Lo), std::abs(Hi));
  // Stops at the first tick at or beyond Hi, with at most 100 ticks, so Hi is widened to a whole
  // tick. For example, with Lo 0.3, Hi 9.7, a first tick of 2 and a step of 2, T0 steps back to 0
  // and the ticks are 0, 2, …, 10 over 0..10.
  for (int k = 0; k < 100; ++k) {
    const double t = T0 + k * Step;
    A.Ticks.push_back(t);
    A.Labels.push_back(TickText(t, Step, Magnitude));
    A.Hi = t;
    if (t >= Hi - Step * 1e-9) break;
  }
  return A;
}

// A Lo that is not positive or not finite becomes 1e-12, and a Hi not above Lo becomes 10 × Lo.
// The range is widened to whole decades, at least one. Every thins the ticks to about eight: for
// E0 = -3 and E1 = 12, Every = (15 + 7) / 8 = 2, giving ticks 1e-3, 1e-1, …, 1e11.
Axis Axis::Logarithmic(double Lo, double Hi) {
  Axis A;
  A.Log = true;
  if (!(Lo > 0) || !std::isfinite(Lo)) Lo = 1e-12;
  if (!(Hi > Lo) || !std::isfinite(Hi)) Hi = Lo * 10;
  const int E0 = static_cast<int>(std::floor(std::log10(Lo)));
  const int E1 = std::max(E0 + 1, static_cast<int>(std::ceil(std::log10(Hi))));
  const int Every = std::max(1, (E1 - E0 + 7) / 8);
  A.Lo = std::pow(10.0, E0);
  A.Hi = std::pow(10.0, E1);
  for (int e = E0; e <= E1; e += Every) {
    A.Ticks.push_back(std::pow(10.0, e));
    A.Labels.push_back("1e" + std::to_string(e));
  }
  return A;
}

// The category at 0-based index k sits at position k + 1. The half-unit margins keep the first and
// last categories away from the frame.
Axis Axis::Categories(const std::vector<std::string>& Names) {
  Axis A;
  A.Lo = 0.5;
  A.Hi = static_cast<double>(Names.size()) + 0.5;
  for (std::size_t k = 0; k < Names.size(); ++k) {
    A.Ticks.push_back(static_cast<double>(k + 1));
    A.Labels.push_back(Names[k]);
  }
  return A;
}

// Values outside Lo..Hi give fractions below 0 or above 1; the panel's clip path hides them. On a
// log axis, zero and negative values map to -1, which lies beyond the low end.
double Axis::Fraction(double v) const {
  if (Log) return v > 0 ? (std::log10(v) - std::log10(Lo)) / (std::log10(Hi) - std::log10(Lo)) : -1.0;
  return (v - Lo) / (Hi - Lo);
}

// NaN and both infinities are skipped. When no value is finite, including an empty vector, Lo
// stays above Hi and 0..1 is returned.
std::pair<double, double> Range(const std::vector<double>& V) {
  double Lo = INFINITY, Hi = -INFINITY;
  for (double v : V)
    if (std::isfinite(v)) Lo = std::min(Lo, v), Hi = std::max(Hi, v);
  if (Lo > Hi) return {0, 1};
  return {Lo, Hi};
}

// ---- plot panel ----

Plot::Plot(Canvas& C, Box Area, const std::string& Title, const std::string& XLabel, const std::string& YLabel,
           Axis X, Axis Y)
    : FC(C), FX(std::move(X)), FY(std::move(Y)) {
  // The left margin is 34 pixels plus the widest y tick label at size 12, capped at 90 to match
  // the cap on those labels below. A title takes 28 pixels at the top. Tick labels and the axis
  // label take 52 at the bottom.
  double YLabelWidth = 0;
  for (const auto& L : FY.Labels) YLabelWidth = std::max(YLabelWidth, TextWidth(L, 12));
  YLabelWidth = std::min(YLabelWidth, 90.0);
  const double Left = 34 + YLabelWidth, Top = Title.empty() ? 10 : 28, Bottom = 52, Right = 14;
  // The inner box is at least 10 × 10 pixels, even in a tiny Area.
  FInner = {Area.X + Left, Area.Y + Top, std::max(10.0, Area.W - Left - Right), std::max(10.0, Area.H - Top - Bottom)};
  // The occupancy grid rounds up, so an inner width of 101 pixels gives 26 columns of 4 pixels.
  // Grid lines and labels drawn here are not marked as taken.
  FTakenCols = static_cast<std::size_t>(std::ceil(FInner.W / TakenCell));
  FTakenRows = static_cast<std::size_t>(std::ceil(FInner.H / TakenCell));
  FTaken.assign(FTakenCols * FTakenRows, false);
  const Box& I = FInner;
  if (!Title.empty()) C.Text(I.X + I.W / 2, Area.Y + 18, Title, 14, "middle", 0, Area.W - 10, Ink, true);
  C.Rect(I.X, I.Y, I.W, I.H, "#FFFFFF", "#BBBBBB");
  // Grid, ticks and labels; category labels are thinned so that they never overlap.
  std::size_t EveryX = 1;
  if (!FX.Ticks.empty()) {
    double Widest = 0;
    for (const auto& L : FX.Labels) Widest = std::max(Widest, std::min(TextWidth(L, 12), 110.0));
    const double Room = I.W / static_cast<double>(FX.Ticks.size());
    // EveryX is how many tick slots one label needs. With labels up to 60 pixels wide and 20 ticks
    // on a 400-pixel axis, Room is 20 and ceil(68 / 20) = 4, so every fourth tick gets a label.
    EveryX = static_cast<std::size_t>(std::ceil((Widest + 8) / std::max(Room, 1.0)));
    EveryX = std::max<std::size_t>(1, EveryX);
  }
  for (std::size_t k = 0; k < FX.Ticks.size(); ++k) {
    const double x = PX(FX.Ticks[k]);
    // Vertical grid lines are left out when there are more than 30 ticks, so dense category axes
    // do not turn grey.
    if (FX.Ticks.size() <= 30) C.Line(x, I.Y, x, I.Y + I.H, "#EEEEEE");
    C.Line(x, I.Y + I.H, x, I.Y + I.H + 5, Ink);
    // Each label shown may use the width of EveryX slots minus 4 pixels before it is cut with an
    // ellipsis.
    if (k % EveryX == 0)
      C.Text(x, I.Y + I.H + 19, FX.Labels[k], 12, "middle", 0, I.W / static_cast<double>(FX.Ticks.size()) * EveryX - 4);
  }
  for (std::size_t k = 0; k < FY.Ticks.size(); ++k) {
    const double y = PY(FY.Ticks[k]);
    C.Line(I.X, y, I.X + I.W, y, "#EEEEEE");
    C.Line(I.X - 5, y, I.X, y, Ink);
    C.Text(I.X - 8, y + 4, FY.Labels[k], 12, "end", 0, 90);
  }
  C.Line(I.X, I.Y, I.X, I.Y + I.H, Ink);
  C.Line(I.X, I.Y + I.H, I.X + I.W, I.Y + I.H, Ink);
  C.Text(I.X + I.W / 2, I.Y + I.H + 40, XLabel, 13, "middle", 0, I.W);
  // The y axis label is rotated -90 degrees and centred on the inner height, 14 pixels from the
  // Area's left edge.
  C.Text(Area.X + 14, I.Y + I.H / 2, YLabel, 13, "middle", -90, I.H);
  // The clip is made last. Every data primitive this panel draws passes it, so data never paints
  // outside the frame.
  FClip = C.ClipTo(I);
}

double Plot::PX(double x) const { return FInner.X + FX.Fraction(x) * FInner.W; }
// The fraction is flipped because SVG y grows downward: the low end of the axis maps to the bottom
// edge.
double Plot::PY(double y) const { return FInner.Y + (1 - FY.Fraction(y)) * FInner.H; }

// Pairs X and Y up to the shorter of the two. Each dot marks its bounding square as taken, so the
// legend avoids it.
void Plot::Points(const std::vector<double>& X, const std::vector<double>& Y, const std::string& Colour,
                  double Radius, double Opacity) {
  for (std::size_t i = 0; i < X.size() && i < Y.size(); ++i) {
    FC.Circle(PX(X[i]), PY(Y[i]), Radius, Colour, "", FClip, Opacity);
    Occupy({PX(X[i]) - Radius, PY(Y[i]) - Radius, 2 * Radius, 2 * Radius});
  }
}

// Draws one polyline through all pairs (up to the shorter vector) and then marks its path as
// taken.
void Plot::Curve(const std::vector<double>& X, const std::vector<double>& Y, const std::string& Colour, double Width,
                 const std::string& Dash) {
  std::vector<std::pair<double, double>> P;
  for (std::size_t i = 0; i < X.size() && i < Y.size(); ++i) {
    const double px = PX(X[i]), py = PY(Y[i]);
    // Keep far-away points near the panel so that a curve leaving it stays drawable.
    P.emplace_back(px, std::clamp(py, FInner.Y - FInner.H, FInner.Y + 2 * FInner.H));
  }
  FC.Polyline(P, Colour, Width, FClip, Dash);
  // Marks every few pixels along each piece.
  for (std::size_t i = 1; i < P.size(); ++i) {
    const double dx = P[i].first - P[i - 1].first, dy = P[i].second - P[i - 1].second;
    // Each segment is sampled about every 4 pixels. A 40-pixel segment gives Steps = 11, so 12
    // samples at t = 0, 1/11, …, 1, each marking a square of twice the line width. The cap of 1000
    // bounds the work for huge segments.
    const int Steps = static_cast<int>(std::min(1000.0, std::hypot(dx, dy) / 4)) + 1;
    for (int k = 0; k <= Steps; ++k) {
      const double t = static_cast<double>(k) / Steps;
      Occupy({P[i - 1].first + t * dx - Width, P[i - 1].second + t * dy - Width, 2 * Width, 2 * Width});
    }
  }
}

// The box's edges become cell indices relative to the inner area, clamped into the grid, so a box
// partly outside still marks the edge cells. For example, a box from x offset 9 to 17 covers
// columns 2 to 4.
bool Plot::TakenCells(const Box& B, std::size_t& C0, std::size_t& C1, std::size_t& R0, std::size_t& R1) const {
  if (!B.Overlaps(FInner)) return false;
  auto Cell = [](double Offset, std::size_t N) {
    return static_cast<std::size_t>(std::clamp(std::floor(Offset / TakenCell), 0.0, static_cast<double>(N - 1)));
  };
  C0 = Cell(B.X - FInner.X, FTakenCols), C1 = Cell(B.X + B.W - FInner.X, FTakenCols);
  R0 = Cell(B.Y - FInner.Y, FTakenRows), R1 = Cell(B.Y + B.H - FInner.Y, FTakenRows);
  return true;
}

void Plot::Occupy(const Box& B) {
  std::size_t C0, C1, R0, R1;
  if (!TakenCells(B, C0, C1, R0, R1)) return;
  for (std::size_t r = R0; r <= R1; ++r)
    for (std::size_t c = C0; c <= C1; ++c) FTaken[r * FTakenCols + c] = true;
}

// Spans the whole inner width at data value y and is clipped, so a value off the axis shows
// nothing. The line is not marked as taken.
void Plot::HLine(double y, const std::string& Colour, const std::string& Dash) {
  FC.Line(FInner.X, PY(y), FInner.X + FInner.W, PY(y), Colour, 1, Dash, FClip);
}

// The box is the widest label (capped at 280) plus 40 pixels for the swatch and padding, and 8
// plus 18 pixels per entry high. Only a strictly smaller covered count replaces the current best,
// so on a tie the earlier, preferred place wins.
void Plot::Legend(const std::vector<std::pair<std::string, std::string>>& Entries, bool Marker, bool Left) {
  if (Entries.empty()) return;
  double W = 0;
  for (const auto& E : Entries) W = std::max(W, std::min(TextWidth(E.first, 12), 280.0));
  W += 40;
  const double H = 8 + 18.0 * static_cast<double>(Entries.size());
  // Corners and middles of the sides, the preferred side first; the one covering the
  // fewest marked cells wins.
  const double Near = FInner.X + 8, Far = FInner.X + FInner.W - W - 8;
  const double First = Left ? Near : Far, Second = Left ? Far : Near;
  const double Top = FInner.Y + 8, Bottom = FInner.Y + FInner.H - H - 8, Middle = FInner.Y + (FInner.H - H) / 2;
  const Box Places[] = {{First, Top, W, H},    {Second, Top, W, H},    {First, Bottom, W, H},
                        {Second, Bottom, W, H}, {First, Middle, W, H}, {Second, Middle, W, H}};
  const Box* Best = nullptr;
  std::size_t BestCovered = 0;
  for (const Box& B : Places) {
    std::size_t Covered = 0, C0, C1, R0, R1;
    if (TakenCells(B, C0, C1, R0, R1))
      for (std::size_t r = R0; r <= R1; ++r)
        for (std::size_t c = C0; c <= C1; ++c) Covered += FTaken[r * FTakenCols + c];
    if (!Best || Covered < BestCovered) Best = &B, BestCovered = Covered;
  }
  const double x = Best->X, y = Best->Y;
  FC.Rect(x, y, W, H, "#FFFFFF", "#CCCCCC");
  for (std::size_t k = 0; k < Entries.size(); ++k) {
    const double yy = y + 16 + 18.0 * static_cast<double>(k);
    // Marker gives a dot, which suits point series; otherwise a short thick line, which suits
    // curves. Both use the entry's colour.
    if (Marker) FC.Circle(x + 15, yy - 4, 4, Entries[k].second);
    else FC.Line(x + 6, yy - 4, x + 24, yy - 4, Entries[k].second, 2.5);
    FC.Text(x + 30, yy, Entries[k].first, 12, "start", 0, 280);
  }
}

// ---- heat map ----

void HeatMap(Canvas& C, Box Area, const std::string& Title, const std::vector<double>& Values, std::size_t Rows,
             std::size_t Cols, double Lo, double Hi, const std::vector<std::string>& RowLabels,
             const std::vector<std::string>& ColLabels, const std::vector<std::string>& CellTexts,
             const std::string& BarLabel) {
  // Row labels get up to 120 pixels plus 10, and the colour bar keeps 80 pixels at the right. The
  // grid is centred horizontally in the space left between them.
  double LabelW = 0;
  for (const auto& L : RowLabels) LabelW = std::max(LabelW, TextWidth(L, 12));
  LabelW = std::min(LabelW, 120.0) + 10;
  const double Top = Area.Y + (Title.empty() ? 10 : 34), BarW = 80;
  const double Bottom = ColLabels.empty() ? 10 : 60;
  const double GridW = Area.W - LabelW - BarW - 20, GridH = Area.H - (Top - Area.Y) - Bottom;
  // Square cells where they fit.
  const double Cell = std::max(1.0, std::min(GridW / std::max<double>(1, static_cast<double>(Cols)),
                                             GridH / std::max<double>(1, static_cast<double>(Rows))));
  const double X0 = Area.X + LabelW + (GridW - Cell * static_cast<double>(Cols)) / 2, Y0 = Top;
  if (!Title.empty()) C.Text(Area.X + Area.W / 2, Area.Y + 22, Title, 14, "middle", 0, Area.W - 10, Ink, true);
  // When Hi is not above Lo, a span of 1 keeps t defined. Values outside Lo..Hi are clamped by
  // Viridis to the end colours.
  const double Span = Hi > Lo ? Hi - Lo : 1;
  const double Font = std::clamp(Cell * 0.3, 8.0, 13.0);
  for (std::size_t r = 0; r < Rows; ++r)
    for (std::size_t c = 0; c < Cols; ++c) {
      // Values must hold at least Rows × Cols entries in row-major order, because it is indexed
      // without a check. CellTexts may be shorter; missing texts count as empty.
      const double v = Values[r * Cols + c];
      const double t = (v - Lo) / Span;
      const double x = X0 + Cell * static_cast<double>(c), y = Y0 + Cell * static_cast<double>(r);
      const std::string Text = r * Cols + c < CellTexts.size() ? CellTexts[r * Cols + c] : "";
      // Non-finite values are drawn grey. A cell's text is always its tooltip, and it is printed
      // inside only when it fits: black when t is above 0.6, white otherwise.
      C.Rect(x, y, Cell, Cell, std::isfinite(v) ? Viridis(t) : "#DDDDDD", "#FFFFFF", Text);
      if (!Text.empty() && TextWidth(Text, Font) < Cell - 2)
        C.Text(x + Cell / 2, y + Cell / 2 + Font * 0.35, Text, Font, "middle", 0, 0, t > 0.6 ? "#000000" : "#FFFFFF");
    }
  // Row and column labels are drawn only when cells are at least 9 pixels.
  if (Cell >= 9) {
    for (std::size_t r = 0; r < RowLabels.size() && r < Rows; ++r)
      C.Text(X0 - 6, Y0 + Cell * (static_cast<double>(r) + 0.5) + 4, RowLabels[r], 12, "end", 0, LabelW - 8);
    for (std::size_t c = 0; c < ColLabels.size() && c < Cols; ++c)
      C.Text(X0 + Cell * (static_cast<double>(c) + 0.5), Y0 + Cell * static_cast<double>(Rows) + 16, ColLabels[c],
             12, "middle", 0, Cell - 2);
  }
  // Colour bar: 20 steps, ticks from the same 1-2-5 layout as the axes.
  const double BX = Area.X + Area.W - BarW + 10, BH = std::min(GridH, Cell * static_cast<double>(Rows));
  // Stacks 50 strips from the bottom (low) to the top (high), each coloured at the middle of its
  // strip. The extra half pixel of height overlaps the next strip so no seam shows between them.
  for (int k = 0; k < 50; ++k)
    C.Rect(BX, Y0 + BH * (1 - (k + 1) / 50.0), 16, BH / 50.0 + 0.5, Viridis((k + 0.5) / 50.0));
  C.Rect(BX, Y0, 16, BH, "none", "#BBBBBB");
  const Axis A = Axis::Linear(Lo, Hi, 5);
  for (std::size_t k = 0; k < A.Ticks.size(); ++k) {
    // Linear may widen the tick range beyond Lo..Hi, so ticks outside the bar are skipped.
    // Positions are measured from Lo and Span, not from the widened axis.
    if (A.Ticks[k] < Lo - 1e-12 * Span || A.Ticks[k] > Hi + 1e-12 * Span) continue;
    const double y = Y0 + BH * (1 - (A.Ticks[k] - Lo) / Span);
    C.Line(BX + 16, y, BX + 20, y, Ink);
    C.Text(BX + 23, y + 4, A.Labels[k], 11);
  }
  C.Text(BX + 8, Y0 + BH + 18, BarLabel, 12, "middle", 0, BarW);
}

}  // namespace nuvcalq::svg
