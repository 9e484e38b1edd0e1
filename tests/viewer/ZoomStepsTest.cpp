// The picture page's zooms: what Fit chooses and how a zoom reads, down to
// pictures thousands of times longer than wide.
#include "PictureBox.h"
#include "PicturePage.h"
#include "ViewerTestSupport.h"
#include "ZoomSteps.h"
#include "pictures/AlphaBitmap.h"
#include "pictures/Bitmap.h"

#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(ZoomSteps, FitChoosesTheLargestZoomThatShowsThePicture)
{
  const struct {
    QSize Picture;
    QSize Room;
    double Zoom;
  } cases[] = {
      {{2, 2}, {400, 300}, 16},                 // enlarged no more than 16 times
      {{100, 50}, {400, 300}, 4},               // whole numbers above 1:1
      {{1600, 1200}, {400, 300}, 0.25},         // reduced to the room
      {{65535, 65535}, {400, 300}, 300.0 / 65535},
      {{524288, 2}, {400, 300}, 0.5},           // one pixel high, scrolled along
      {{2, 524288}, {400, 300}, 0.5},
      {{40000, 40}, {400, 300}, 0.025},         // one pixel at 1/40, ten across
      {{0, 0}, {400, 300}, 0},                  // nothing to fit
      {{10, 10}, {0, 0}, 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(FitZoom(c.Picture, c.Room), c.Zoom)
        << c.Picture.width() << " x " << c.Picture.height();
}

TEST(ZoomSteps, NoZoomReadsAsZeroPerCent)
{
  const struct {
    double Zoom;
    const char* Text;
  } cases[] = {
      {1, "100 %"}, {16, "1600 %"}, {0.5, "50 %"}, {1.0 / 3, "33 %"}, {0.025, "3 %"},
      {0.01, "1 %"}, {300.0 / 65535, "0.46 %"}, {0.00004, "0.004 %"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZoomText(c.Zoom), c.Text) << c.Zoom;
}

// A 524288 x 2 picture under Fit: a line one pixel high, in its colour, and
// a zoom that says how much it was reduced.
TEST(ZoomSteps, FitShowsAVeryLongPicture)
{
  TBitmap colours(524288, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < colours.Width(); ++x)
      colours.SetPixel(x, y, RGBColor(255, 0, 0));
  TPicturePage page;
  page.resize(600, 400);
  page.show();
  page.ShowPicture(TAlphaBitmap(std::move(colours)));
  FindControl<QToolButton>(page, "BZoomFit")->click();

  EXPECT_EQ(FindControl<QLabel>(page, "LZoom")->text(), "50 %");
  auto* image = FindControl<TPictureBox>(page, "Image1");
  ASSERT_EQ(image->size(), QSize(262144, 1));
  const QImage drawn = image->grab(QRect(0, 0, 200, 1)).toImage();
  for (const int x : {0, 100, 199})
    EXPECT_EQ(drawn.pixelColor(x, 0), QColor(255, 0, 0)) << x;
}

} // namespace
