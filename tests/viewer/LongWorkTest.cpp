// Loading, replacing and exporting all run off the window's thread: the
// window's event loop goes on meanwhile, other actions are refused, and the
// results are those of the library's calls made in place.
#include "PhotoLikePicture.h"
#include "TagListModel.h"
#include "TestSupport.h"
#include "ViewerTestSupport.h"
#include "fQuorvin.h"
#include "movie/PictureReplacement.h"
#include "movie/SWFBitmaps.h"
#include "movie/SWFParser.h"
#include "pictures/AlphaBitmap.h"
#include "pictures/PictureFiles.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString PathOf(const std::filesystem::path& path)
{
  return QString::fromStdString(path.string());
}

Bytes BodyOf(const TSWfTag& tag)
{
  const auto data = tag.Data();
  return Bytes(data.begin(), data.end());
}

// Does the action once, at the first turn of the event loop that finds the
// window busy; notes whether it came at all.
class TWhileBusy {
public:
  TWhileBusy(const TFormQuorvin& form, std::function<void()> action)
  {
    FTimer.setInterval(0);
    QObject::connect(&FTimer, &QTimer::timeout, [this, &form, action = std::move(action)] {
      if (!form.Busy())
        return;
      FTimer.stop();
      Came = true;
      action();
    });
    FTimer.start();
  }

  bool Came = false;

private:
  QTimer FTimer;
};

// Records of picture-kinds.swf (tests/data/make-picture-kinds.py).
constexpr int Lossless2Format5 = 10;

class LongWork : public testing::Test {
protected:
  void SetUp() override
  {
    Form.show();
    QApplication::setActiveWindow(&Form);
    WriteFile(Movie, ReadFile(TestData("picture-kinds.swf")));
  }

  void SelectRow(int row)
  {
    auto* list = FindControl<QTreeView>(Form, "ListView1");
    list->setCurrentIndex(FindControl<TTagListModel>(Form, "ListItems")->index(row, 0));
  }

  TScratchFolder Folder;
  const std::filesystem::path Movie = Folder / "kinds.swf";
  TErrorBoxCatcher Errors;
  TFormQuorvin Form;
};

TEST_F(LongWork, LoadingGivesTheMovieTheLibraryLoads)
{
  TWhileBusy busy(Form, [] {});
  Form.OpenSWFFile(PathOf(Movie));
  EXPECT_TRUE(busy.Came);
  EXPECT_FALSE(Form.Busy());

  TSWFParser direct;
  direct.LoadFromFile(Movie.string(), TSWFLoadMode::AnyCompression);
  ASSERT_EQ(Form.Movie().Tags().size(), direct.Tags().size());
  for (size_t i = 0; i < direct.Tags().size(); ++i)
    EXPECT_EQ(BodyOf(Form.Movie().Tags()[i]), BodyOf(direct.Tags()[i])) << i;
  EXPECT_EQ(Form.windowTitle(), "kinds.swf - Quorvin");
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

// A large picture: while it is decoded and encoded the window's timers fire,
// and saving, opening, exporting, keys and closing are refused. The tag then
// holds what the library's replacement gives.
TEST_F(LongWork, ALargeReplaceLetsTheEventLoopRunAndRefusesOtherActions)
{
  const std::filesystem::path picture = Folder / "large.png";
  SavePictureToFile(TAlphaBitmap(PhotoLikePicture(1000, 750)), picture.string());
  Form.OpenSWFFile(PathOf(Movie));
  SelectRow(Lossless2Format5);
  const Bytes saved = ReadFile(Movie);

  // What the busy dialog says after each.
  QStringList said;
  bool closed = true;
  TDialogAnswer noDialog(PathOf(Folder.Path()), QStringLiteral("DlgExportFolder"));
  TWhileBusy busy(Form, [&] {
    QTest::keyClick(&Form, Qt::Key_S, Qt::ControlModifier);
    said << Form.BusyText();
    Form.OpenSWFFile(PathOf(Movie));
    said << Form.BusyText();
    Form.BExportAllClick();
    said << Form.BusyText();
    closed = Form.close();
    said << Form.BusyText();
  });
  {
    TDialogAnswer answer(PathOf(picture), QStringLiteral("DlgOpenBMP"));
    FindControl<QToolButton>(Form, "BOpenBMP")->click();
  }

  EXPECT_TRUE(busy.Came);
  EXPECT_FALSE(Form.Busy());
  EXPECT_FALSE(closed);
  EXPECT_TRUE(Form.isVisible());
  EXPECT_EQ(noDialog.Dialog, nullptr);
  EXPECT_EQ(ReadFile(Movie), saved);
  const QString work = QStringLiteral("Replacing the picture from large.png\u2026\n");
  EXPECT_EQ(said, QStringList({work + "The window takes no clicks or keys until this is done.",
                               work + "Opening a movie has to wait until this is done.",
                               work + "Exporting has to wait until this is done.",
                               work + "Closing the window has to wait until this is done."}));
  EXPECT_EQ(Form.windowTitle(), "kinds.swf* - Quorvin");

  TSWFParser direct;
  direct.LoadFromFile(Movie.string(), TSWFLoadMode::AnyCompression);
  BitmapTagAt(direct, Lossless2Format5)
      ->Replace(*ReadNewPicture(picture.string(), TNoPicture::Quiet), TReplaceOptions{});
  EXPECT_EQ(BodyOf(Form.Movie().Tags()[Lossless2Format5]), BodyOf(direct.Tags()[Lossless2Format5]));
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

} // namespace
