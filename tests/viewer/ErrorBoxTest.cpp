/*
 * Tests the wording of error boxes and how a failing handler reaches one. The first test feeds
 * messages to ErrorBoxText, which adds a full stop only when the last byte compares above '.'. The
 * second runs several handlers through RunHandler while a TErrorBoxCatcher records every box
 * shown. It then checks each box's text, title, icon and buttons.
 */
#include "ErrorBox.h"
#include "base/SWFErrors.h"
#include "ViewerTestSupport.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <new>

namespace {

// The byte codes behind each case: '?' is 0x3F, above '.' at 0x2E, so it gains a stop. '!' is
// 0x21, ')' is 0x29 and '-' is 0x2D, all below '.', so they gain none. An empty message stays
// empty.
TEST(ErrorBox, AddsAFullStopOnlyAfterCharactersThatSortAfterIt)
{
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Invalid SWF signature", "Invalid SWF signature."},
      {"Cannot open file /tmp/a.swf", "Cannot open file /tmp/a.swf."},
      {"Already a sentence.", "Already a sentence."},
      {"Really?", "Really?."},        // '?' sorts after '.'
      {"Stop!", "Stop!"},             // '!' sorts before '.'
      {"size (12)", "size (12)"},     // so does ')'
      {"bytes 2-", "bytes 2-"},       // and '-'
      {"Größe", "Größe."},            // the last byte of a UTF-8 letter is above '.'
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorBoxText(c.message), c.shown) << '"' << c.message << '"';
}

TEST(ErrorBox, EveryFailureOfAHandlerEndsInOneCriticalBox)
{
  TErrorBoxCatcher errors;
  RunHandler([] { throw ESWFError("Invalid SWF signature", TSWFErrorKind::NotAMovie); });
  // The Compressed kind appends a second line telling how to get an uncompressed copy.
  RunHandler([] { throw ESWFError("Invalid SWF signature", TSWFErrorKind::Compressed); });
  RunHandler([] { throw std::bad_alloc(); });
  // A thrown value that is no exception type still ends in a box.
  RunHandler([] { throw 42; });
  // A handler that throws nothing shows no box, so five runs give four texts.
  RunHandler([] {});

  EXPECT_EQ(errors.Texts(),
            QStringList({"Invalid SWF signature.",
                         "Invalid SWF signature.\nThe movie is compressed: 'quorvin-cli "
                         "decompress' makes an uncompressed copy.",
                         "Out of memory.", "Unknown error."}));
  for (const auto& shown : errors.Shown) {
    EXPECT_EQ(shown.Title, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(shown.Icon, QMessageBox::Critical);
    EXPECT_EQ(shown.Buttons, QMessageBox::Ok);
  }
}

} // namespace
