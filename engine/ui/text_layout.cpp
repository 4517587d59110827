// Greedy line breaking at spaces, then the largest size that fits.
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (true) {
    const size_t end = text.find(sep, at);
    parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return parts;
    at = end + 1;
  }
}

// A word wider than the box stays whole on its own line: the size search then shrinks it.
std::vector<std::string> Lines(TextMeasurer& m, const std::string& text, int px, bool bold,
                               bool wrap, int boxWidth) {
  std::vector<std::string> out;
  for (const std::string& paragraph : Split(text, '\n')) {
    if (!wrap) {
      out.push_back(paragraph);
      continue;
    }
    std::string line;
    for (const std::string& word : Split(paragraph, ' ')) {
      if (word.empty()) continue;
      const std::string longer = line.empty() ? word : line + " " + word;
      if (!line.empty() && m.LineWidth(longer, px, bold) > boxWidth) {
        out.push_back(line);
        line = word;
      } else {
        line = longer;
      }
    }
    out.push_back(line);
  }
  return out;
}

TextLayout Measure(TextMeasurer& m, const std::string& text, int px, bool bold, bool wrap,
                   int boxWidth, int boxHeight) {
  TextLayout layout;
  layout.pixelSize = px;
  const std::vector<std::string> lines = Lines(m, text, px, bold, wrap, boxWidth);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) layout.lines += '\n';
    layout.lines += lines[i];
    layout.width = std::max(layout.width, lines[i].empty() ? 0 : m.LineWidth(lines[i], px, bold));
  }
  layout.height =
      m.LineSkip(px, bold) * static_cast<int>(lines.size() - 1) + m.LineHeight(px, bold);
  layout.fits = layout.width <= boxWidth && layout.height <= boxHeight;
  return layout;
}

}  // namespace

TextLayout LayOutText(TextMeasurer& measurer, const std::string& text, int pixelSize, bool bold,
                      bool wrap, int boxWidth, int boxHeight) {
  pixelSize = std::max(1, pixelSize);
  const int smallest = std::max(1, pixelSize / 3);
  TextLayout layout = Measure(measurer, text, pixelSize, bold, wrap, boxWidth, boxHeight);
  int failed = pixelSize;
  while (!layout.fits && layout.pixelSize > smallest) {
    failed = layout.pixelSize;
    // Width and height shrink about in proportion to the size, so jump close to the answer and
    // then step down; wrapped text gains lines as it narrows, so it jumps less far.
    const double ratio = std::min(static_cast<double>(boxWidth) / std::max(1, layout.width),
                                  static_cast<double>(boxHeight) / std::max(1, layout.height));
    const double guess = layout.pixelSize * (wrap ? std::sqrt(ratio) : ratio);
    const int next = std::clamp(static_cast<int>(guess), smallest, layout.pixelSize - 1);
    layout = Measure(measurer, text, next, bold, wrap, boxWidth, boxHeight);
  }
  // A jump may land below the largest size that fits.
  while (layout.fits && layout.pixelSize + 1 < failed) {
    TextLayout larger =
        Measure(measurer, text, layout.pixelSize + 1, bold, wrap, boxWidth, boxHeight);
    if (!larger.fits) break;
    layout = std::move(larger);
  }
  return layout;
}

}  // namespace engine
