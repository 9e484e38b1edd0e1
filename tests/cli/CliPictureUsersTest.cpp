// Where each picture is used, as describe, tags --json and info --json tell
// it: the shapes that draw it, the names code reaches it by, and the records
// that could not be read, where uses may hide.
#include "CliTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

std::string FirstLines(const std::string& text, size_t count)
{
  size_t end = 0;
  for (size_t i = 0; i < count && end != std::string::npos; ++i)
    end = text.find('\n', end == 0 ? 0 : end + 1);
  return text.substr(0, end == std::string::npos ? text.size() : end + 1);
}

struct TDescribeCase {
  const char* Name;
  std::string Movie;  // a committed file, or a path made by the test
  const char* Index;
  size_t Lines;
  std::string Expected;  // the first Lines lines of describe
};

TEST(CliPictureUsers, DescribeSaysWhoUsesAPicture)
{
  TScratchFolder folder;
  // A picture, and a shape cut off after its id and a part of its bounds.
  const TSWFParser shapes = LoadedMovie(TestData("shapes.swf"));
  const auto body = [&](size_t index) {
    return Bytes(shapes.Tags()[index].Data().begin(), shapes.Tags()[index].Data().end());
  };
  WriteFile(folder / "cut.swf", Movie(Record(20, body(2), true) + Record(2, Hex("0A 00 68 00"))));
  const std::string cut = (folder / "cut.swf").string();

  const TDescribeCase cases[] = {
      {"styles up front and in style-change records", Data("shapes.swf"), "@1", 1,
       "Used by: shape 10, shape 11, shape 12, shape 13, morph shape 14; linkage name tile\n"},
      {"fills counted, line fills too", Data("shapes.swf"), "@2", 1,
       "Used by: shape 11 (2 fills), shape 12, shape 13, morph shape 15; class Logo\n"},
      {"a class name alone", Data("haxe-pictures.swf"), "6", 1, "Used by: no shape; class Landscape\n"},
      {"a shape that cannot be read", cut, "0", 2,
       "Used by: no shape\nNot read, so uses there are not counted: tag 1 (DefineShape): "},
  };
  for (const TDescribeCase& c : cases) {
    const TCliRun run = RunInProcess({"describe", c.Movie, c.Index});
    EXPECT_EQ(run.Status, 0) << c.Name << ": " << run.Err;
    EXPECT_EQ(FirstLines(run.Out, c.Lines).substr(0, c.Expected.size()), c.Expected) << c.Name;
  }
  // A shape is no picture: its dump comes first.
  EXPECT_EQ(RunInProcess({"describe", Data("shapes.swf"), "@10"}).Out.find("Used by"), std::string::npos);
}

TEST(CliPictureUsers, TagsAndInfoGiveThemAsJson)
{
  const std::string logo =
      R"("users": {"shapes": [{"tagIndex": 5, "characterId": 11, "kind": "DefineShape2", "fills": 2}, )"
      R"({"tagIndex": 6, "characterId": 12, "kind": "DefineShape3", "fills": 1}, )"
      R"({"tagIndex": 7, "characterId": 13, "kind": "DefineShape4", "fills": 1}, )"
      R"({"tagIndex": 9, "characterId": 15, "kind": "DefineMorphShape2", "fills": 1}], )"
      R"("names": [{"tagIndex": 12, "source": "SymbolClass", "name": "Logo"}], "unread": []})";
  const std::string facts = R"("picture": {"kind": "DefineBitsLossless2", "format": "lossless5", )"
                            R"("characterId": 2, "width": 4, "height": 4, "alpha": true})";

  const TCliRun tags = RunInProcess({"tags", "--json", Data("shapes.swf")});
  ASSERT_EQ(tags.Status, 0) << tags.Err;
  EXPECT_NE(tags.Out.find(R"(  {"tagIndex": 3, "code": 36, "name": "tagDefineBitsLossless2", )"
                          R"("type": "DefineBitsLossless2", "length": 53, "header": "long", )" +
                          facts + ", " + logo + "},\n"),
            std::string::npos)
      << tags.Out;
  // Tags that are no pictures have no users.
  EXPECT_NE(tags.Out.find(R"("header": "long"},)"), std::string::npos);

  const TCliRun info = RunInProcess({"info", "--json", Data("shapes.swf")});
  ASSERT_EQ(info.Status, 0) << info.Err;
  EXPECT_NE(info.Out.find(R"("warnings": [], "pictures": [{"tagIndex": 2, )"), std::string::npos) << info.Out;
  EXPECT_NE(info.Out.find(R"({"tagIndex": 3, )" + facts + ", " + logo + "}]}\n"), std::string::npos)
      << info.Out;
}

} // namespace
