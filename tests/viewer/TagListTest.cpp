#include "movie/SWFParser.h"
#include "TagListModel.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

namespace {

// Collects Qt's warnings, where the model tester reports what it finds.
class TQtWarnings {
public:
  TQtWarnings() { FPrevious = qInstallMessageHandler(&Collect); }
  ~TQtWarnings() { qInstallMessageHandler(FPrevious); }
  static inline QStringList Texts;

private:
  static void Collect(QtMsgType type, const QMessageLogContext&, const QString& text)
  {
    if (type != QtDebugMsg && type != QtInfoMsg)
      Texts.append(text);
  }
  QtMessageHandler FPrevious;
};

std::vector<int32_t> Positions(const TTagListModel& model)
{
  std::vector<int32_t> positions;
  for (int row = 0; row < model.rowCount(); ++row)
    positions.push_back(model.Position(row));
  return positions;
}

int Sign(int value)
{
  return (value > 0) - (value < 0);
}

TEST(TagNameOrder, FoldsOnlyAsciiLettersAndComparesBytesUnsigned)
{
  const struct {
    const char* name1;
    const char* name2;
    int order;
  } cases[] = {
      {"tagDefineBits", "tagDefineBitsJPEG2", -1},  // the start of a name comes first
      {"tagDefineBitsJPEG2", "tagDefineBitsLossless", -1},
      {"tagEnd", "unknown tag (?)", -1},
      {"tagSoundStreamHead2", "unknown tag (?)", -1},
      {"tagDefineBitsLossless2", "tagDefineBitsLossless2", 0},
      {"TAGEND", "tagend", 0},
      {"a", "_", -1},          // 'A' sorts before '_', although 'a' does not
      {"\xE9", "\xC9", 1},     // no folding beyond ASCII
      {"\x80", "z", 1},        // bytes are unsigned
      {"", "a", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(CompareTagNames(c.name1, c.name2)), c.order) << c.name1 << " / " << c.name2;
    EXPECT_EQ(Sign(CompareTagNames(c.name2, c.name1)), -c.order) << c.name2 << " / " << c.name1;
  }
}

// The model under Qt's own checks while it is filled, sorted, refreshed and
// cleared, with the selection following its tag through a sort.
TEST(TagListModel, KeepsQtsRulesAndTheSelectionThroughASort)
{
  TSWFParser movie;
  movie.LoadFromBytes(Movie(Record(9, Hex("FF FF FF")) + Record(1, {}) + Record(12, Hex("00 01")) +
                            Record(0, {})));
  TTagListModel model;
  TQtWarnings warnings;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  QItemSelectionModel selection(&model);

  model.Fill(movie.Tags());
  ASSERT_EQ(model.rowCount(), 4);
  selection.setCurrentIndex(model.index(0, 1),
                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

  model.sort(TTagListModel::ColBufferSize);
  // Sizes 3, 0, 2, 0: the two empty bodies keep their file order, in either
  // order.
  EXPECT_EQ(Positions(model), std::vector<int32_t>({1, 3, 2, 0}));
  EXPECT_EQ(selection.currentIndex().row(), 3);
  EXPECT_EQ(selection.selectedRows().value(0).row(), 3);
  model.sort(TTagListModel::ColBufferSize, Qt::DescendingOrder);
  EXPECT_EQ(Positions(model), std::vector<int32_t>({0, 2, 1, 3}));
  EXPECT_EQ(selection.currentIndex().row(), 0);
  model.sort(TTagListModel::ColBufferSize);

  movie.SetBody(0, Bytes(70, 0));
  EXPECT_EQ(model.data(model.index(3, TTagListModel::ColBufferSize)).toString(), "3");
  model.RefreshBufferSize(3, static_cast<uint32_t>(movie.Tags()[0].BodyLength()));
  EXPECT_EQ(model.data(model.index(3, TTagListModel::ColBufferSize)).toString(), "70");
  EXPECT_EQ(model.Position(3), 0);  // no re-sort

  // The rows refer to nothing of the movie: it may go first.
  movie = TSWFParser();
  EXPECT_EQ(model.data(model.index(0, TTagListModel::ColTagName)).toString(), "tagShowFrame");

  model.Clear();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_FALSE(selection.currentIndex().isValid());
  EXPECT_TRUE(TQtWarnings::Texts.isEmpty()) << TQtWarnings::Texts.join('\n').toStdString();
}

} // namespace
