/*
 * Builds an SVG document as text in two growing strings, one for definitions and one for the
 * drawing. A definition method draws an id from the shared counter and adds its markup to the
 * first string; the reference it returns is then passed as the fill, or inside the extra
 * attributes, of a later drawing call. Drawing calls append to the second string, so later shapes
 * cover earlier ones. Str joins both inside the root element. Num formats the fractional values on
 * the way, while fills and extra attributes go in unescaped.
 */
#include "tools/art/Svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace vexart {

std::string Num(double v) {
  // Catches tiny negatives too: -0.004 would otherwise print as "-0.00" and be trimmed to "-0".
  if (std::fabs(v) < 0.005) return "0";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  // The two decimals guarantee a point, which stops the zero trimming before the whole part: 100
  // gives "100.00", then "100.", then "100", while 12.5 gives "12.5".
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string Shade(const std::string& hex, double amount) {
  if (hex.size() != 7 || hex[0] != '#') throw std::invalid_argument("colour must be #RRGGBB: " + hex);
  int rgb[3];
  for (int i = 0; i < 3; ++i) rgb[i] = std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16);
  char buf[8];
  int out[3];
  for (int i = 0; i < 3; ++i) {
    double c = rgb[i];
    // Each channel moves by a share of its distance to 255 or to 0: "#804020" at 0.5 becomes
    // "#C0A090", and at -0.5 "#402010".
    c = amount >= 0 ? c + (255 - c) * amount : c * (1 + amount);
    // Clamping keeps each channel at two hex digits even for amounts outside the range, so the
    // result always fits the eight bytes of buf, terminator included.
    out[i] = std::clamp(static_cast<int>(std::lround(c)), 0, 255);
  }
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", out[0], out[1], out[2]);
  return buf;
}

std::string Xml(const std::string& text) {
  std::string out;
  // Working byte by byte is fine for UTF-8, as bytes of multi-byte characters never equal these
  // ASCII ones.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

Svg::Svg(int width, int height) : mWidth(width), mHeight(height) {}

// One counter serves all prefixes, so ids run like g1, r2, s3 and stay unique within the document.
std::string Svg::NextId(const char* prefix) {
  return std::string(prefix) + std::to_string(++mNextId);
}

std::string Svg::LinearV(const std::string& top, const std::string& bottom) {
  return LinearV({{0.0, top}, {1.0, bottom}});
}

std::string Svg::LinearV(const std::vector<std::pair<double, std::string>>& stops) {
  std::string id = NextId("g");
  // The 0 to 1 coordinates are relative to the box of the shape being filled, so one gradient fits
  // shapes of any size.
  mDefs += "<linearGradient id=\"" + id + "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">";
  for (const auto& [offset, colour] : stops)
    mDefs += "<stop offset=\"" + Num(offset) + "\" stop-color=\"" + colour + "\"/>";
  mDefs += "</linearGradient>\n";
  return "url(#" + id + ")";
}

std::string Svg::LinearH(const std::string& left, const std::string& right) {
  return LinearH({{0.0, left}, {1.0, right}});
}

std::string Svg::LinearH(const std::vector<std::pair<double, std::string>>& stops) {
  std::string id = NextId("g");
  mDefs += "<linearGradient id=\"" + id + "\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">";
  for (const auto& [offset, colour] : stops)
    mDefs += "<stop offset=\"" + Num(offset) + "\" stop-color=\"" + colour + "\"/>";
  mDefs += "</linearGradient>\n";
  return "url(#" + id + ")";
}

std::string Svg::Radial(const std::string& inner, const std::string& outer, double innerOpacity,
                        double outerOpacity) {
  std::string id = NextId("r");
  mDefs += "<radialGradient id=\"" + id + "\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\"><stop offset=\"0\" stop-color=\"" +
           inner + "\" stop-opacity=\"" + Num(innerOpacity) + "\"/><stop offset=\"1\" stop-color=\"" + outer +
           "\" stop-opacity=\"" + Num(outerOpacity) + "\"/></radialGradient>\n";
  return "url(#" + id + ")";
}

std::string Svg::Shadow(double dy, double blur, double opacity, const std::string& colour) {
  std::string id = NextId("s");
  // The blurred, shifted alpha is named b and the flood colour is cut to it; the empty merge node
  // takes that result, and the source graphic goes on top. The region leaves 20% around the shape
  // but 30% below, and anything outside it is cropped.
  mDefs += "<filter id=\"" + id +
           "\" x=\"-20%\" y=\"-20%\" width=\"140%\" height=\"150%\"><feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"" +
           Num(blur) + "\"/><feOffset dx=\"0\" dy=\"" + Num(dy) + "\" result=\"b\"/><feFlood flood-color=\"" + colour +
           "\" flood-opacity=\"" + Num(opacity) +
           "\"/><feComposite in2=\"b\" operator=\"in\"/><feMerge><feMergeNode/><feMergeNode "
           "in=\"SourceGraphic\"/></feMerge></filter>\n";
  return "url(#" + id + ")";
}

std::string Svg::Blur(double deviation) {
  std::string id = NextId("f");
  mDefs += "<filter id=\"" + id + "\" x=\"-50%\" y=\"-50%\" width=\"200%\" height=\"200%\"><feGaussianBlur stdDeviation=\"" +
           Num(deviation) + "\"/></filter>\n";
  return "url(#" + id + ")";
}

std::string Svg::Clip(const std::string& shapes) {
  std::string id = NextId("c");
  mDefs += "<clipPath id=\"" + id + "\">" + shapes + "</clipPath>\n";
  return "url(#" + id + ")";
}

void Svg::Raw(const std::string& markup) { mBody += markup + "\n"; }

void Svg::Rect(double x, double y, double w, double h, double r, const std::string& fill,
               const std::string& extra) {
  mBody += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(w) + "\" height=\"" + Num(h) + "\"";
  if (r > 0) mBody += " rx=\"" + Num(r) + "\"";
  mBody += " fill=\"" + fill + "\"" + (extra.empty() ? "" : " " + extra) + "/>\n";
}

void Svg::Circle(double cx, double cy, double r, const std::string& fill, const std::string& extra) {
  mBody += "<circle cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" r=\"" + Num(r) + "\" fill=\"" + fill + "\"" +
           (extra.empty() ? "" : " " + extra) + "/>\n";
}

void Svg::Ellipse(double cx, double cy, double rx, double ry, const std::string& fill, const std::string& extra) {
  mBody += "<ellipse cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" rx=\"" + Num(rx) + "\" ry=\"" + Num(ry) +
           "\" fill=\"" + fill + "\"" + (extra.empty() ? "" : " " + extra) + "/>\n";
}

void Svg::Path(const std::string& d, const std::string& fill, const std::string& extra) {
  mBody += "<path d=\"" + d + "\" fill=\"" + fill + "\"" + (extra.empty() ? "" : " " + extra) + "/>\n";
}

void Svg::Text(double x, double y, const std::string& text, const TextStyle& style, const std::string& extra) {
  mBody += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) +
           "\" font-family=\"Noto Sans CJK JP\" font-size=\"" + Num(style.size) + "\" font-weight=\"" +
           std::to_string(style.weight) + "\" fill=\"" + style.fill + "\" text-anchor=\"" + style.anchor + "\"";
  if (style.letterSpacing != 0) mBody += " letter-spacing=\"" + Num(style.letterSpacing) + "\"";
  // Painting the stroke first lets the fill cover its inner half, so a width of 8 shows about 4
  // outside the letters.
  if (!style.stroke.empty())
    mBody += " stroke=\"" + style.stroke + "\" stroke-width=\"" + Num(style.strokeWidth) +
             "\" stroke-linejoin=\"round\" paint-order=\"stroke\"";
  if (!extra.empty()) mBody += " " + extra;
  mBody += ">" + Xml(text) + "</text>\n";
}

// Nothing tracks nesting: each call needs its own EndGroup before Str, or the document is
// malformed.
void Svg::BeginGroup(const std::string& attributes) { mBody += "<g " + attributes + ">\n"; }

void Svg::EndGroup() { mBody += "</g>\n"; }

std::string Svg::Str() const {
  std::string w = std::to_string(mWidth), h = std::to_string(mHeight);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
         " " + h + "\">\n<defs>\n" + mDefs + "</defs>\n" + mBody + "</svg>\n";
}

} // namespace vexart
