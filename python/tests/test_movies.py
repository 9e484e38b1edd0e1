"""Movies, tags and pictures as the module gives them, against what
quorvin-cli prints for the same files."""

import hashlib

import numpy
import pytest

import quorvin
from conftest import data

# Every kind of picture tag and storage, compressed movies, and pictures
# that the Haxe compiler and ffmpeg wrote.
MOVIES = [
    "picture-kinds.swf",
    "haxe-pictures.swf",
    "lossless.swf",
    "lossless-4colours.swf",
    "ffmpeg-mjpeg-cws.swf",
    "ffmpeg-mjpeg-zws.swf",
    "ffmpeg-flv.swf",
    "shapes.swf",
    "compressed/cws-damaged.swf",
]


@pytest.mark.parametrize("name", MOVIES)
def test_tags_and_picture_facts_are_those_of_tags_json(cli, name):
    path = data(name)
    movie = quorvin.open(path)
    expected = cli.tags(path)
    assert len(movie) == len(expected)
    for tag, want in zip(movie.tags, expected):
        assert (tag.index, tag.code, tag.name, tag.type, tag.length, tag.header) == (
            want["tagIndex"], want["code"], want["name"], want["type"], want["length"], want["header"])
        assert len(tag.body) == tag.length
    pictures = {picture.index: picture for picture in movie.pictures}
    assert set(pictures) == {want["tagIndex"] for want in expected if "picture" in want}
    for want in expected:
        if "picture" not in want:
            continue
        picture, facts = pictures[want["tagIndex"]], want["picture"]
        assert picture.kind == facts["kind"]
        if "error" in facts:
            assert picture.problem == facts["error"]
            continue
        assert (picture.format, picture.character, picture.width, picture.height, picture.alpha) == (
            facts["format"], facts["characterId"], facts["width"], facts["height"], facts["alpha"])


def readable_pictures():
    for name in MOVIES:
        for picture in quorvin.open(data(name)).pictures:
            if picture.problem is None:
                yield pytest.param(name, picture.index, id=f"{name}-tag{picture.index}-{picture.kind}")


@pytest.mark.parametrize("name, index", list(readable_pictures()))
def test_pixels_are_those_export_writes(cli, tmp_path, name, index):
    path = data(name)
    picture = quorvin.open(path).picture(index)
    try:
        pixels = picture.pixels()
    except quorvin.Error as error:  # damaged data: the same failure
        assert str(error) == cli.error("export", path, index, tmp_path / "out.png")
        return
    assert pixels.dtype == numpy.uint8
    assert pixels.shape == (picture.height, picture.width, 4)
    exported = cli.exported(path, index, tmp_path)
    numpy.testing.assert_array_equal(pixels, exported)
    assert picture.pixels_sha256() == hashlib.sha256(numpy.ascontiguousarray(exported).tobytes()).hexdigest()


def test_header_fields_are_those_of_info(cli):
    path = data("ffmpeg-mjpeg-zws.swf")
    movie = quorvin.open(path)
    info = dict(line.split(": ", 1) for line in cli.run("info", path).stdout.splitlines()
                if not line.startswith(("Warning", "Picture")))
    assert (movie.width, movie.height, movie.version, movie.frame_count, len(movie.tags)) == (
        int(info["Width"]), int(info["Height"]), int(info["Version"]), int(info["FrameCount"]),
        int(info["TagCount"]))
    assert (movie.frame_rate, movie.compression, movie.file_length, movie.signature) == (
        float(info["FrameRate"]), info["Compression"], int(info["FileLength"]), "ZWS")


@pytest.mark.parametrize("name, index", [
    ("ffmpeg-flv.swf", 1),            # PlaceObject2: its fields, then the dump
    ("picture-kinds.swf", 3),         # PNG data: bytes of every value, and its users
    ("picture-kinds.swf", 14),        # ShowFrame: no body
    ("freehep-tags.swf", 0),
    ("shapes.swf", "@12"),            # a shape, by the character it defines
])
def test_describe_is_the_text_of_describe(cli, name, index):
    path = data(name)
    movie = quorvin.open(path)
    assert movie.describe(index) == cli.run("describe", path, index).stdout
    if isinstance(index, int):
        assert movie.tags[index].describe() == movie.describe(movie.tags[index])


def test_damaged_movies_load_what_is_whole_with_warnings(cli):
    path = data("compressed", "cws-damaged.swf")
    movie = quorvin.open(path)
    info = [line[len("Warning: "):] for line in cli.run("info", path).stdout.splitlines()
            if line.startswith("Warning: ")]
    assert [warning["text"] for warning in movie.warnings] == info
    assert {warning["kind"] for warning in movie.warnings} == {"compressed-data", "file-length", "record-cut-off"}


def test_a_movie_opens_alike_from_bytes_and_from_its_file():
    path = data("ffmpeg-mjpeg-cws.swf")
    with open(path, "rb") as file:
        from_bytes = quorvin.open(file.read())
    from_file = quorvin.open(path)
    assert (from_bytes.file, from_file.file) == (None, path)
    assert [bytes(tag.body) for tag in from_bytes.tags] == [bytes(tag.body) for tag in from_file.tags]
    numpy.testing.assert_array_equal(from_bytes.pictures[0].pixels(), from_file.pictures[0].pixels())


def test_a_body_is_a_read_only_view_that_outlives_its_movie():
    movie = quorvin.open(data("picture-kinds.swf"))
    body = movie.tags[3].body
    first = bytes(body)
    del movie
    assert body.readonly and bytes(body) == first
    with pytest.raises(TypeError):
        body[0] = 0


def test_users_name_the_shapes_and_names_that_reach_a_picture():
    # shapes.swf (tests/data/make-shape-movies.py): character 1 is filled in
    # shapes 10 to 14 and exported as "tile"; character 2 in shapes 11, 12,
    # 13 (a line style) and 15, and is the class Logo.
    movie = quorvin.open(data("shapes.swf"))
    users = {picture.character: picture.users for picture in movie.pictures}
    assert [shape["shape"] for shape in users[1]["shapes"]] == [10, 11, 12, 13, 14]
    assert [shape["shape"] for shape in users[2]["shapes"]] == [11, 12, 13, 15]
    assert [(name["source"], name["name"]) for name in users[1]["names"]] == [("ExportAssets", "tile")]
    assert [(name["source"], name["name"]) for name in users[2]["names"]] == [("SymbolClass", "Logo")]
    for shape in users[2]["shapes"]:
        assert movie.tags[shape["index"]].type == shape["tag"]
    assert {shape["shape"]: shape["fills"] for shape in users[2]["shapes"]}[11] == 2
