/*
 * Tests TTagTextView, a scrolling text widget that shows a tag's description lines and then a dump
 * of its body, sixteen bytes to a line: the bytes as characters, then in hex. The fixture shows a
 * focused 500 x 200 view. At turns a visible line and column into a viewport point. The tests
 * drive the view by keys, mouse, wheel and context menu, then check its scroll bars, selection and
 * clipboard.
 */
#include "TagTextView.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TextView : public testing::Test {
protected:
  void SetUp() override
  {
    // This width holds a whole dump line, which is why no horizontal bar shows in the first test.
    View.resize(500, 200);
    View.show();
    // The active window and the focus are needed so that QTest::keyClick reaches the view.
    QApplication::setActiveWindow(&View);
    View.setFocus();
  }

  // The middle of the character at line and column of those in sight.
  QPoint At(int line, int column) const
  {
    const QFontMetricsF metrics(View.font());
    // The 0.2 advance keeps the point in the left part of the cell, so a press there puts the
    // cursor before that character; At(0, 5) starts before the "O" of "PlaceObject2".
    return {static_cast<int>(3 + (column + 0.2) * metrics.horizontalAdvance('0')),
            static_cast<int>((line + 0.5) * QFontMetrics(View.font()).lineSpacing())};
  }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
  {
    QTest::keyClick(&View, key, modifiers);
  }

  TTagTextView View;
};

Bytes Counting(size_t size)
{
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<uint8_t>('a' + i % 26);
  return bytes;
}

TEST_F(TextView, ScrollsThroughMillionsOfLinesWithoutMakingThemAll)
{
  // 16 Mi bytes at 16 bytes a line make 2^20 body lines.
  const Bytes body = Counting(16 << 20);  // 1 Mi lines
  View.SetText(TTagText("description\r\n", body));
  QScrollBar* vertical = View.verticalScrollBar();
  EXPECT_TRUE(vertical->isVisible());
  EXPECT_FALSE(View.horizontalScrollBar()->isVisible());  // a full line fits
  const int inSight = vertical->pageStep();
  // The description line makes 2^20 + 1 lines in all, and the bar's maximum is that count less one
  // page.
  EXPECT_EQ(vertical->maximum(), (1 << 20) + 1 - inSight);

  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(View.FirstVisibleLine(), vertical->maximum());
  // The last body line starts at offset 16 777 200, and 16 777 200 mod 26 = 24, which gives 'y'.
  EXPECT_EQ(View.LineText((1 << 20)), "yzabcdefghijklmn 79 7A 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E ");

  Key(Qt::Key_PageUp);
  EXPECT_EQ(View.FirstVisibleLine(), vertical->maximum() - inSight);
  // One notch of 120 upward scrolls back toward the start.
  QWheelEvent wheel(QPointF(10, 10), View.mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120),
                    Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QApplication::sendEvent(View.viewport(), &wheel);
  EXPECT_LT(View.FirstVisibleLine(), vertical->maximum() - inSight);

  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(View.FirstVisibleLine(), 0);
}

TEST_F(TextView, SelectsWithMouseAndKeyboardAndCopies)
{
  const Bytes body = Hex("41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51");
  View.SetText(TTagText("PlaceObject2\r\nHasMove\r\n", body));

  // Dragging from the "O" of the first line to after the "H" of the second.
  QTest::mousePress(View.viewport(), Qt::LeftButton, {}, At(0, 5));
  QTest::mouseMove(View.viewport(), At(1, 1));
  QTest::mouseRelease(View.viewport(), Qt::LeftButton, {}, At(1, 1));
  // Description lines split on "\r\n" are joined by "\n" in the selection.
  EXPECT_EQ(View.SelectedText(), "Object2\nH");

  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "Object2\nH");

  // Shift and the arrows extend from where the mouse left the cursor.
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(View.SelectedText(),
            "Object2\nHasMove\nABCDEFGHIJKLMNOP 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 ");

  // A click without Shift starts anew; Shift+click extends.
  QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, At(3, 0));
  EXPECT_FALSE(View.HasSelection());
  QTest::mouseClick(View.viewport(), Qt::LeftButton, Qt::ShiftModifier, At(3, 1));
  EXPECT_EQ(View.SelectedText(), "Q");

  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(View.SelectedText(), View.toPlainText());
  EXPECT_EQ(View.toPlainText(),
            "PlaceObject2\nHasMove\n"
            "ABCDEFGHIJKLMNOP 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 \n"
            "Q                51 ");

  // A new text comes with nothing selected.
  View.SetText(TTagText("", body));
  EXPECT_FALSE(View.HasSelection());
}

TEST_F(TextView, ContextMenuCopiesAndSelectsAll)
{
  View.SetText(TTagText("one\r\ntwo", {}));
  auto* menu = View.findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  auto* copy = menu->findChild<QAction*>("copy");
  auto* selectAll = menu->findChild<QAction*>("selectAll");
  ASSERT_TRUE(copy && selectAll);

  QApplication::clipboard()->clear();
  selectAll->trigger();
  copy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "one\ntwo");
}

TEST_F(TextView, ShowsWhatItShowedWhenItsBlockIsReleased)
{
  auto body = std::make_shared<const Bytes>(Hex("41 42 43"));
  // The third argument shares ownership of the body, so the view must still show it after the test
  // drops its own pointer.
  View.SetText(TTagText("", *body, body));
  body.reset();
  EXPECT_EQ(View.toPlainText(), "ABC              41 42 43 ");
}

TEST_F(TextView, ScrollsSidewaysOnlyForLongLines)
{
  // Five hundred characters are wider than the 500-pixel view.
  View.SetText(TTagText(std::string(500, 'x') + "\r\nend", {}));
  QApplication::processEvents();
  QScrollBar* horizontal = View.horizontalScrollBar();
  EXPECT_TRUE(horizontal->isVisible());
  Key(Qt::Key_End);
  EXPECT_EQ(horizontal->value(), horizontal->maximum());
  // With the bar at its end, the column under the left edge equals the bar's value, so sideways
  // scrolling counts in characters.
  EXPECT_EQ(View.PositionAt(At(0, 0)).Column, horizontal->value());
}

} // namespace
