/*
 * Tests MaySaveDespiteLosses, which asks the user, through a captured question, whether to save
 * when bytes could not be read. It checks when the question appears, its wording and buttons, and
 * whether saving goes ahead.
 */
#include "SaveLossQuestion.h"
#include "ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The last field is the count of unread bytes, here 2241.
const TSaveLoss Counted{TSWFWarningKind::CompressedData, 3000, 6, 2241};
// A count of -1 gives wording without a number.
const TSaveLoss Uncounted{TSWFWarningKind::CompressedData, 3000, -1, 0};
// With Counted, 2241 + 7 = 2248 bytes are reported.
const TSaveLoss AfterEnd{TSWFWarningKind::FileLength, 3000, -1, 7};

// The save goes on only when nothing is lost or the user says Save.
TEST(SaveLossQuestion, AsksOnlyWhenSomethingIsLostAndSavesOnlyOnSave)
{
  const struct {
    std::vector<TSaveLoss> Losses;
    QMessageBox::StandardButton Answer;
    const char* Question;  // "" for none asked
    bool Saves;
  } cases[] = {
      {{}, QMessageBox::Cancel, "", true},
      {{Counted}, QMessageBox::Save,
       "2241 bytes at the end could not be read and will not be saved: Save anyway?", true},
      {{Counted, AfterEnd}, QMessageBox::Cancel,
       "2248 bytes at the end could not be read and will not be saved: Save anyway?", false},
      {{Uncounted}, QMessageBox::Cancel,
       "Bytes at the end could not be read and will not be saved: Save anyway?", false},
  };
  for (const auto& c : cases) {
    TQuestionAnswer answer(c.Answer);
    // No losses means no question and a save, whatever answer is queued.
    EXPECT_EQ(MaySaveDespiteLosses(c.Losses, nullptr), c.Saves) << c.Question;
    EXPECT_EQ(answer.Question, QString(c.Question));
    if (!c.Losses.empty()) {
      EXPECT_EQ(answer.Buttons, QMessageBox::Save | QMessageBox::Cancel);
    }
  }
}

} // namespace
