// Where each picture is used: the shapes whose fills draw it and the names
// code reaches it by, in our fixture and in movies of real writers, and what
// happens to records that cannot be read.
#include "base/SWFErrors.h"
#include "movie/PictureUses.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

namespace {

// A use as one comparable value: record, tag, shape id, fills.
using TUse = std::tuple<size_t, TShapeTag, uint16_t, int>;
using TName = std::tuple<size_t, TNameSource, std::string>;

std::vector<TUse> Uses(const TPictureUse& picture)
{
  std::vector<TUse> uses;
  for (const TShapeUse& use : picture.Shapes)
    uses.emplace_back(use.RecordIndex, use.Tag, use.ShapeId, use.Fills);
  return uses;
}

std::vector<TName> Names(const TPictureUse& picture)
{
  std::vector<TName> names;
  for (const TPictureName& name : picture.Names)
    names.emplace_back(name.RecordIndex, name.Source, name.Name);
  return names;
}

TPictureUses UsesIn(const std::string& file)
{
  const TSWFParser movie = AnyMovie(TestData(file));
  return FindPictureUses(RecordViews(movie));
}

TEST(PictureUses, EveryKindOfShapeAndName)
{
  const TPictureUses uses = UsesIn("shapes.swf");
  EXPECT_TRUE(uses.Unread.empty());
  ASSERT_EQ(uses.Pictures.size(), 2u);

  const TPictureUse& tile = uses.Pictures[0];
  EXPECT_EQ(tile.CharacterId, 1);
  EXPECT_EQ(tile.RecordIndex, 2u);
  EXPECT_EQ(Uses(tile), (std::vector<TUse>{{4, TShapeTag::DefineShape, 10, 1},
                                           {5, TShapeTag::DefineShape2, 11, 1},
                                           {6, TShapeTag::DefineShape3, 12, 1},
                                           {7, TShapeTag::DefineShape4, 13, 1},
                                           {8, TShapeTag::DefineMorphShape, 14, 1}}));
  EXPECT_EQ(Names(tile), (std::vector<TName>{{11, TNameSource::ExportAssets, "tile"}}));

  // Two fills of shape 11, and line-style fills in shapes 13 and 15.
  const TPictureUse& logo = uses.Pictures[1];
  EXPECT_EQ(logo.CharacterId, 2);
  EXPECT_EQ(Uses(logo), (std::vector<TUse>{{5, TShapeTag::DefineShape2, 11, 2},
                                           {6, TShapeTag::DefineShape3, 12, 1},
                                           {7, TShapeTag::DefineShape4, 13, 1},
                                           {9, TShapeTag::DefineMorphShape2, 15, 1}}));
  EXPECT_EQ(Names(logo), (std::vector<TName>{{12, TNameSource::SymbolClass, "Logo"}}));
}

TEST(PictureUses, RealMovies)
{
  // ffmpeg defines character 0 anew for every frame; the first counts.
  const TPictureUses video = UsesIn("ffmpeg-mjpeg.swf");
  ASSERT_EQ(video.Pictures.size(), 1u);
  EXPECT_EQ(video.Pictures[0].RecordIndex, 1u);
  EXPECT_EQ(Uses(video.Pictures[0]), (std::vector<TUse>{{0, TShapeTag::DefineShape, 1, 1}}));

  // Haxe reaches its pictures by class names alone.
  const TPictureUses haxe = UsesIn("haxe-pictures.swf");
  ASSERT_EQ(haxe.Pictures.size(), 4u);
  std::vector<std::string> classes;
  for (const TPictureUse& picture : haxe.Pictures) {
    EXPECT_TRUE(picture.Shapes.empty());
    ASSERT_EQ(picture.Names.size(), 1u);
    EXPECT_EQ(picture.Names[0].Source, TNameSource::SymbolClass);
    classes.push_back(picture.Names[0].Name);
  }
  EXPECT_EQ(classes, (std::vector<std::string>{"Masked", "Photo", "Sprite", "Landscape"}));

  // FreeHEP draws each picture through a shape of its own.
  const TPictureUses drawing = UsesIn("freehep-drawing.swf");
  ASSERT_EQ(drawing.Pictures.size(), 3u);
  for (const TPictureUse& picture : drawing.Pictures)
    EXPECT_EQ(picture.Shapes.size(), 1u) << picture.CharacterId;
}

TEST(PictureUses, RecordsThatCannotBeReadAreListed)
{
  const TSWFParser movie = AnyMovie(TestData("shapes.swf"));
  std::vector<TRecordView> records = RecordViews(movie);
  // Shape 12 cut short, and a SymbolClass whose second name has no end.
  records[6].Body = records[6].Body.first(20);
  const Bytes symbols = Hex("02 00 02 00 41 00 01 00 42");
  records.push_back({76, symbols});
  const TPictureUses uses = FindPictureUses(records);

  ASSERT_EQ(uses.Unread.size(), 2u);
  EXPECT_EQ(uses.Unread[0].RecordIndex, 6u);
  EXPECT_EQ(uses.Unread[0].Kind, TSWFErrorKind::Damaged);
  EXPECT_EQ(uses.Unread[0].Message.rfind("tag 6 (DefineShape3): ", 0), 0u) << uses.Unread[0].Message;
  EXPECT_EQ(uses.Unread[1].RecordIndex, records.size() - 1);
  EXPECT_EQ(uses.Unread[1].Message,
            "tag 22 (SymbolClass): the string at offset 8 has no terminating NUL before the data "
            "end at 9");
  // What could be read is there: the other shapes, and the name before the
  // damage.
  const TPictureUse& logo = uses.Pictures.at(1);
  EXPECT_EQ(Uses(logo), (std::vector<TUse>{{5, TShapeTag::DefineShape2, 11, 2},
                                           {7, TShapeTag::DefineShape4, 13, 1},
                                           {9, TShapeTag::DefineMorphShape2, 15, 1}}));
  EXPECT_EQ(Names(logo), (std::vector<TName>{{12, TNameSource::SymbolClass, "Logo"},
                                             {22, TNameSource::SymbolClass, "A"}}));
}

} // namespace
