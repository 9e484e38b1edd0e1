// The picture page says where its picture is used, and a new picture of
// another size asks whether to keep its size on screen, naming the shapes
// its answer changes.
#include "PictureTestSupport.h"
#include "TagListModel.h"
#include "TestSupport.h"
#include "ViewerTestSupport.h"
#include "fQuorvin.h"
#include "movie/SWFParser.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class KeepSize : public testing::Test {
protected:
  // Works on a copy of shapes.swf in a scratch folder. It snapshots every record's body into
  // Before so that later tests can tell which records a replace rewrote.
  void SetUp() override
  {
    Form.show();
    QApplication::setActiveWindow(&Form);
    WriteFile(Folder / "shapes.swf", ReadFile(TestData("shapes.swf")));
    Form.OpenSWFFile(QString::fromStdString((Folder / "shapes.swf").string()));
    for (const TSWfTag& tag : Form.Movie().Tags())
      Before.emplace_back(tag.Data().begin(), tag.Data().end());
  }

  void ClickRow(int row)
  {
    auto* list = FindControl<QTreeView>(Form, "ListView1");
    auto* items = FindControl<TTagListModel>(Form, "ListItems");
    // Clicks the centre of column 1 of the row, as a user would, rather than setting the current
    // index.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(items->index(row, 1)).center());
  }

  // Replaces picture 1 (tag 2, 8 x 6) by a 16 x 12 one, answering the
  // question with button; returns the question asked.
  QString ReplaceTile(QMessageBox::StandardButton button)
  {
    ClickRow(2);
    const std::filesystem::path picture = Folder / "tile.bmp";
    // A 24-bit row of 16 pixels is 16 × 3 = 48 bytes, and there are 12 rows.
    WriteFile(picture, InfoBMP(16, 12, 24, 0, {}, Bytes(48 * 12, 0x5A)));
    // Both answerers must be alive when the button is clicked, so that the file dialog and the
    // question are answered without blocking.
    TDialogAnswer answer(QString::fromStdString(picture.string()));
    TQuestionAnswer question(button);
    FindControl<QToolButton>(Form, "BOpenBMP")->click();
    // Lets the click's queued work finish before the error boxes are checked.
    QApplication::processEvents();
    EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
    return question.Question;
  }

  bool Unchanged(size_t index) const
  {
    const auto body = Form.Movie().Tags()[index].Data();
    return Bytes(body.begin(), body.end()) == Before[index];
  }

  // Members are destroyed in reverse order, so Form goes before Errors and Folder. The catcher
  // thus outlives the window that may show boxes.
  TScratchFolder Folder;
  TErrorBoxCatcher Errors;
  TFormQuorvin Form;
  std::vector<Bytes> Before;
};

TEST_F(KeepSize, ThePicturePageSaysWhereItsPictureIsUsed)
{
  ClickRow(3);
  const QLabel* usedBy = FindControl<QLabel>(Form, "LUsedBy");
  // Each user is listed with a fill count when it has more than one, and the class reached through
  // the picture comes last.
  EXPECT_EQ(usedBy->text(), "Used by: shape 11 (2 fills), shape 12, shape 13, morph shape 15; class Logo");
  EXPECT_TRUE(usedBy->isVisible());
}

// Runs the same test once for each answer to the keep-size question.
class KeepSizeAnswer : public KeepSize, public testing::WithParamInterface<QMessageBox::StandardButton> {};

TEST_P(KeepSizeAnswer, YesScalesTheShapesThatDrawThePictureAndNoLeavesThem)
{
  const QMessageBox::StandardButton button = GetParam();
  const QString question = ReplaceTile(button);
  EXPECT_TRUE(question.startsWith("The new picture is 16 x 12 pixels, the old one was 8 x 6. Keep its "
                                  "size on screen? Its fills will be scaled in shape 10, shape 11, "
                                  "shape 12, shape 13, morph shape 14."))
      << question.toStdString();
  EXPECT_TRUE(question.contains("linkage name tile (ExportAssets, tag 11) reaches the picture"));
  // Records 4 to 8 are shapes 10 to 14; 9 and 10, shapes 15 and 16, do
  // not draw picture 1.
  for (size_t index = 4; index <= 8; ++index)
    EXPECT_EQ(Unchanged(index), button == QMessageBox::No) << index;
  // Records 9 to 12 never change, whatever the answer.
  for (size_t index = 9; index <= 12; ++index)
    EXPECT_TRUE(Unchanged(index)) << index;
}

// Names the two instances "Yes" and "No" after the button.
INSTANTIATE_TEST_SUITE_P(Answers, KeepSizeAnswer, testing::Values(QMessageBox::Yes, QMessageBox::No),
                         [](const auto& info) { return info.param == QMessageBox::Yes ? "Yes" : "No"; });

} // namespace
