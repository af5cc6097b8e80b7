#pragma once
// A small SVG writer for the art generator: one document of a fixed pixel
// size, with definitions (gradients, filters) kept apart from the drawing so
// that every helper can add what it needs and get back an id to refer to.

#include <string>
#include <vector>

namespace vexart {

// Formats a coordinate with at most two decimals and no trailing zeros, so the
// written files are stable from one run to the next.
std::string Num(double v);

// "#RRGGBB" made lighter (amount > 0, towards white) or darker (amount < 0,
// towards black); amount is a fraction of the way, -1 … 1.
std::string Shade(const std::string& hex, double amount);

// Escapes the XML special characters of a text.
std::string Xml(const std::string& text);

struct TextStyle {
  double size = 30;
  int weight = 700;
  std::string fill = "#4A3B5C";
  std::string anchor = "middle";
  std::string stroke;        // outline colour drawn under the fill; empty for none
  double strokeWidth = 0;
  double letterSpacing = 0;
};

class Svg {
public:
  Svg(int width, int height);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  // Definitions; each returns "url(#id)" ready for a fill or filter attribute.
  std::string LinearV(const std::string& top, const std::string& bottom);
  std::string LinearV(const std::vector<std::pair<double, std::string>>& stops);
  std::string LinearH(const std::string& left, const std::string& right);
  std::string LinearH(const std::vector<std::pair<double, std::string>>& stops);
  std::string Radial(const std::string& inner, const std::string& outer,
                     double innerOpacity = 1, double outerOpacity = 1);
  // The soft card shadow: offset (0, dy), Gaussian blur, colour at opacity.
  std::string Shadow(double dy = 6, double blur = 8, double opacity = 0.18,
                     const std::string& colour = "#78388C");
  // A plain blur, for glows.
  std::string Blur(double deviation);
  // A clip path made of the given shape markup; returns "url(#id)".
  std::string Clip(const std::string& shapes);

  // Drawing, appended in order.
  void Raw(const std::string& markup);
  void Rect(double x, double y, double w, double h, double r, const std::string& fill,
            const std::string& extra = "");
  void Circle(double cx, double cy, double r, const std::string& fill,
              const std::string& extra = "");
  void Ellipse(double cx, double cy, double rx, double ry, const std::string& fill,
               const std::string& extra = "");
  void Path(const std::string& d, const std::string& fill, const std::string& extra = "");
  void Text(double x, double y, const std::string& text, const TextStyle& style,
            const std::string& extra = "");
  void BeginGroup(const std::string& attributes);
  void EndGroup();

  std::string Str() const;

private:
  std::string NextId(const char* prefix);

  int mWidth;
  int mHeight;
  int mNextId = 0;
  std::string mDefs;
  std::string mBody;
};

} // namespace vexart
