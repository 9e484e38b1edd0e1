/*
 * Makes the status line text for one tag: its list index, its code, a name and the byte offset of
 * its record in decimal and hex. The name comes from NameOf, and Tr gives each sentence through
 * the "TagStatus" translation context.
 */
#include "TagStatus.h"

#include "movie/SWFParser.h"
#include "movie/SWFTagCodes.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* text)
{
  return QCoreApplication::translate("TagStatus", text);
}

// The published name; the window's own for the codes the format leaves
// unnamed, and a plain word for codes nobody names.
QString NameOf(uint16_t code)
{
  // The published name comes first; failing that, the window's own name with a note; failing both,
  // a plain phrase.
  const std::string_view published = PublishedTagName(code);
  if (!published.empty())
    return QString::fromLatin1(published.data(), static_cast<qsizetype>(published.size()));
  const TTagCodeEntry* entry = FindTagCode(code);
  if (entry && !entry->WindowName.empty())
    return Tr("%1, not in the published format")
        .arg(QString::fromLatin1(entry->WindowName.data(),
                                 static_cast<qsizetype>(entry->WindowName.size())));
  return Tr("a code without a name");
}

} // namespace

QString TagStatusText(const TSWFParser& movie, size_t index)
{
  const TSWfTag& tag = movie.Tags()[index];
  const uint64_t offset = movie.RecordOffset(index);
  // For a compressed movie the offset counts bytes after inflating, so it does not match the file
  // as stored, and the text says so.
  const QString where = movie.Compression() == TSWFCompression::None
                            ? Tr("at byte %1 (0x%2)")
                            : Tr("at byte %1 (0x%2) of the inflated movie");
  return Tr("Tag %1: code %2, %3, %4")
      .arg(tag.Index)
      .arg(tag.TagCode)
      .arg(NameOf(tag.TagCode),
           where.arg(offset).arg(QString::number(offset, 16).toUpper()));
}
