#pragma once
// The picture surface every screen drawing goes through. Coordinates are
// twips from the top-left corner (15 per pixel at 96 dpi), y downward;
// colours are 0x00BBGGRR. Drawing is persistent: what is drawn stays in the
// surface's image until it is cleared or its picture is replaced.
//
// Lines are rasterised by the surface itself (every pixel from the first to
// the last point, both included), so a long trace can be drawn through a
// LineBatch that merges the segments falling into one pixel column into one
// vertical run and still yields exactly the pixels of drawing each segment.
#include <QFont>
#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

inline constexpr double kTwipsPerPixel = 15.0;

// One recorded drawing call (positions in twips, as the caller gave them).
struct PictureCall {
  enum class Kind { Clear, Line, Box, FilledBox, Circle, Print, SetPicture };
  Kind kind = Kind::Clear;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Circle: centre in x1/y1, radius in x2
  std::string text;                      // Print
  uint32_t color = 0;                    // foreground (Clear: background)
  double fontSize = 0;
};

class Picture {
 public:
  explicit Picture(int widthPx = 0, int heightPx = 0);

  // Size in pixels. Resizing keeps what fits at the top-left corner and
  // fills the new area with the background colour.
  void Resize(int widthPx, int heightPx);
  int PixelWidth() const { return image_.width(); }
  int PixelHeight() const { return image_.height(); }
  // Drawable size in twips.
  double Width() const { return image_.width() * kTwipsPerPixel; }
  double Height() const { return image_.height() * kTwipsPerPixel; }

  // Erases all drawing to the background colour (the picture, if any, stays
  // under it). Current position back to 0, 0.
  void Cls();
  uint32_t BackColor() const { return backColor_; }
  void SetBackColor(uint32_t bgr) { backColor_ = bgr; }
  // The background image: the content becomes the background colour with
  // this image at the top-left corner; a null image removes the picture.
  void SetPicture(const QImage& image);
  // The current content, drawing included.
  const QImage& Image() const { return image_; }

  uint32_t ForeColor() const { return foreColor_; }
  void SetForeColor(uint32_t bgr) { foreColor_ = bgr; }
  const std::string& FontName() const { return fontName_; }
  void SetFontName(const std::string& name);
  double FontSize() const { return fontSize_; }
  void SetFontSize(double points);

  double CurrentX = 0;
  double CurrentY = 0;

  // Text with its top-left corner at the current position, foreground
  // colour, no background fill; then the position moves to the start of the
  // next line.
  void Print(const std::string& text);
  double TextWidth(const std::string& text) const;
  double TextHeight(const std::string& text) const;

  void Line(double x1, double y1, double x2, double y2);
  void Box(double x1, double y1, double x2, double y2, bool filled);
  void Circle(double x, double y, double radius);

  // Many segments in the foreground colour (read at each Add), drawing the
  // same pixels as one Line per segment. Flushes on destruction.
  class LineBatch {
   public:
    explicit LineBatch(Picture& p) : p_(p) {}
    ~LineBatch() { Flush(); }
    LineBatch(const LineBatch&) = delete;
    LineBatch& operator=(const LineBatch&) = delete;
    void Add(double x1, double y1, double x2, double y2) {
      // Fast path: a joining segment inside the open column run, same colour.
      if (open_ && haveEnd_ && x1 == endX_ && y1 == endY_ && p_.foreColor_ == lastBgr_ &&
          p_.mergeRuns_ && !p_.recording_) {
        const int px2 = ToPixel(x2);
        if (px2 == col_ && endPx_ == col_) {
          // It starts at the run's last end, inside the run: the run grows
          // to take its other end.
          const int py2 = ToPixel(y2);
          if (py2 < top_) top_ = py2;
          if (py2 > bottom_) bottom_ = py2;
          endX_ = x2;
          endY_ = y2;
          endPy_ = py2;
          return;
        }
      }
      AddSlow(x1, y1, x2, y2);
    }
    // The segments joining the points (x[i], y[i]) and (x[i + 1], y[i + 1])
    // for i = 0 .. count - 2, as Add of each.
    void AddJoined(const double* x, const double* y, size_t count);
    void Flush();

   private:
    void AddSlow(double x1, double y1, double x2, double y2);
    void CloseRun();
    uint32_t Colour();
    Picture& p_;
    bool open_ = false;
    int col_ = 0, top_ = 0, bottom_ = 0;
    uint32_t rgb_ = 0;
    uint32_t lastBgr_ = 0, lastRgb_ = 0;
    double endX_ = 0, endY_ = 0;  // last segment's end and its pixel
    int endPx_ = 0, endPy_ = 0;
    bool haveEnd_ = false;
    bool haveColour_ = false;
    bool dirty_ = false;
  };

  // Batches draw every segment through Line when merging is off (the plain
  // reference drawing for comparisons and benchmarks).
  void SetMergeRuns(bool on) { mergeRuns_ = on; }
  bool MergeRuns() const { return mergeRuns_; }

  // Recording: every drawing call is also kept as a PictureCall.
  void SetRecording(bool on) { recording_ = on; }
  const std::vector<PictureCall>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

  // Called after each change of the content (the view repaints).
  std::function<void()> onChanged;

  // Twips to the pixel that holds the point: floor(twips / 15), exact,
  // clamped far outside the surface; NaN gives 0.
  static int ToPixel(double twips) {
    constexpr double kLimit = 1e7 * kTwipsPerPixel;
    if (!(twips > -kLimit)) return twips != twips ? 0 : -10000000;
    if (twips > kLimit) return 10000000;
    int i = static_cast<int>(twips * (1.0 / kTwipsPerPixel));
    const double base = i * kTwipsPerPixel;
    if (base > twips) --i;
    else if (base + kTwipsPerPixel <= twips) ++i;
    return i;
  }

 private:
  void Record(PictureCall::Kind kind, double x1, double y1, double x2, double y2,
              const std::string& text = std::string());
  void Changed();
  void PlotLine(int x0, int y0, int x1, int y1, uint32_t rgb);
  void PlotColumn(int x, int y0, int y1, uint32_t rgb);
  void FillRect(int x0, int y0, int x1, int y1, uint32_t rgb);
  QFont Font() const;

  QImage image_;
  QImage picture_;
  uint32_t backColor_ = 0;
  uint32_t foreColor_ = 0;
  std::string fontName_ = "MS Sans Serif";
  double fontSize_ = 8;
  bool mergeRuns_ = true;
  bool recording_ = false;
  std::vector<PictureCall> calls_;
};

// The family used for a font name: "MS Sans Serif" becomes DejaVu Sans,
// loaded from its file so that text extents are the same on every machine.
QString MappedFontFamily(const std::string& name);

}  // namespace platform
