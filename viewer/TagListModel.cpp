/*
 * Keeps a plain copy of each tag's position, code and body length in FRows, in the order of the
 * current sort column and direction. Fill and sort both go through SortRows, so rows also arrive
 * sorted after a refill. sort also moves Qt's persistent indexes, so the selection follows each
 * tag. Views read cells through data and headerData. RefreshBufferSize updates a single cell after
 * a tag's body changes, without sorting again.
 */
#include "TagListModel.h"

#include "movie/SWFParser.h"

#include <algorithm>
#include <numeric>

namespace {

unsigned char UpperAscii(char c)
{
  const auto byte = static_cast<unsigned char>(c);
  // Only ASCII letters fold; other bytes compare by unsigned value, so a Latin-1 byte such as 0xE9
  // sorts after 'Z' (0x5A).
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

} // namespace

int CompareTagNames(std::string_view name1, std::string_view name2)
{
  const size_t common = std::min(name1.size(), name2.size());
  for (size_t i = 0; i < common; ++i) {
    const int difference = UpperAscii(name1[i]) - UpperAscii(name2[i]);
    if (difference != 0)
      return difference;
  }
  // All shared bytes are equal, so the shorter name comes first: "DefineBits" before
  // "DefineBitsJPEG2".
  return name1.size() < name2.size() ? -1 : name1.size() > name2.size() ? 1 : 0;
}

TTagListModel::TTagListModel(QObject* parent) : QAbstractTableModel(parent) {}

TTagListModel::TRow TTagListModel::RowOf(const TSWfTag& tag)
{
  // The body length is narrowed to 32 bits for the size column.
  return {tag.Index, static_cast<uint32_t>(tag.BodyLength()), tag.TagCode};
}

void TTagListModel::Fill(std::span<const TSWfTag> tags)
{
  beginResetModel();
  FRows.clear();
  FRows.reserve(tags.size());
  for (const TSWfTag& tag : tags)
    FRows.push_back(RowOf(tag));
  // Uses the last sort's column and order, so a refill keeps the list as the user sorted it.
  SortRows();
  endResetModel();
}

void TTagListModel::Clear()
{
  beginResetModel();
  FRows.clear();
  // Also gives the memory of the rows back.
  FRows.shrink_to_fit();
  endResetModel();
}

void TTagListModel::sort(int column, Qt::SortOrder order)
{
  // A column outside ColIndex to ColBufferSize is ignored and the order stays as it was.
  if (column < 0 || column >= ColumnCount)
    return;
  FSortColumn = column;
  FSortOrder = order;
  // Qt's layout protocol: persistent indexes are read, the rows reordered and the indexes moved,
  // all between these two signals.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Remember each row's tag by its file position, which is unique.
  const QModelIndexList before = persistentIndexList();
  std::vector<int32_t> positions;
  positions.reserve(static_cast<size_t>(before.size()));
  for (const QModelIndex& index : before)
    positions.push_back(FRows[static_cast<size_t>(index.row())].Position);

  SortRows();

  // Maps each position to its new row; indexing by position holds only when the positions are 0 to
  // the row count minus one. For example, positions 0, 1 and 2 sorted descending land in rows 2, 1
  // and 0, so a selection on position 0 moves from row 0 to row 2.
  std::vector<int> rowOfPosition(FRows.size());
  for (size_t row = 0; row < FRows.size(); ++row)
    rowOfPosition[static_cast<size_t>(FRows[row].Position)] = static_cast<int>(row);
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype i = 0; i < before.size(); ++i)
    after.append(index(rowOfPosition[static_cast<size_t>(positions[static_cast<size_t>(i)])],
                       before[i].column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TTagListModel::Compare(const TSWfTag& T1, const TSWfTag& T2) const
{
  // Both tags are turned into rows, so tags and rows are compared by the same rule.
  return CompareRows(RowOf(T1), RowOf(T2));
}

int TTagListModel::CompareRows(const TRow& R1, const TRow& R2) const
{
  const auto order = [](auto a, auto b) { return a < b ? -1 : a > b ? 1 : 0; };
  switch (FSortColumn) {
  case ColIndex:
    return order(R1.Position, R2.Position);
  case ColTagName:
    // Compares the names, not the codes, so two codes with the same name tie and fall back to
    // position in SortRows.
    return CompareTagNames(GetTagName(R1.TagCode), GetTagName(R2.TagCode));
  case ColBufferSize:
    return order(R1.BufferSize, R2.BufferSize);
  }
  // An unknown sort column makes all rows equal.
  return 0;
}

void TTagListModel::SortRows()
{
  const int direction = FSortOrder == Qt::AscendingOrder ? 1 : -1;
  std::stable_sort(FRows.begin(), FRows.end(), [this, direction](const TRow& a, const TRow& b) {
    const int order = CompareRows(a, b) * direction;
    // The direction only flips a nonzero order; ties always go by ascending position. For example,
    // two tags of size 10 at positions 3 and 7 show as 3, then 7, whether the sort is ascending or
    // descending.
    return order != 0 ? order < 0 : a.Position < b.Position;
  });
}

int32_t TTagListModel::Position(int row) const
{
  if (row < 0 || static_cast<size_t>(row) >= FRows.size())
    return -1;
  return FRows[static_cast<size_t>(row)].Position;
}

void TTagListModel::RefreshBufferSize(int row, uint32_t bodyLength)
{
  if (row < 0 || static_cast<size_t>(row) >= FRows.size())
    return;
  // The row is not moved even when the size column is the sort column; it keeps its place until
  // the next sort or Fill.
  FRows[static_cast<size_t>(row)].BufferSize = bodyLength;
  const QModelIndex cell = index(row, ColBufferSize);
  emit dataChanged(cell, cell, {Qt::DisplayRole});
}

int TTagListModel::rowCount(const QModelIndex& parent) const
{
  // A flat table: no index has children.
  return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TTagListModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant TTagListModel::data(const QModelIndex& index, int role) const
{
  // Rejects invalid indexes and child indexes before FRows is indexed.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const TRow& row = FRows[static_cast<size_t>(index.row())];
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
    case ColIndex:
      return QString::number(row.Position);
    case ColTagName: {
      const std::string_view name = GetTagName(row.TagCode);
      // Tag names are read as Latin-1 bytes.
      return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
    case ColBufferSize:
      return QString::number(row.BufferSize);
    }
  }
  // Every column but the name holds a number and is right-aligned.
  if (role == Qt::TextAlignmentRole && index.column() != ColTagName)
    return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant TTagListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal)
    return {};
  // Number columns are right-aligned, headers included.
  if (role == Qt::TextAlignmentRole)
    return static_cast<int>((section == ColTagName ? Qt::AlignLeft : Qt::AlignRight) |
                            Qt::AlignVCenter);
  if (role != Qt::DisplayRole)
    return {};
  switch (section) {
  case ColIndex:
    return QStringLiteral("#");
  case ColTagName:
    return QStringLiteral("TagName");
  case ColBufferSize:
    return QStringLiteral("Buffer size");
  }
  return {};
}
