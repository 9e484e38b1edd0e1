"""Failures as exceptions: one class per kind under quorvin.Error, carrying
kind, file and tag, with quorvin-cli's text."""

import glob
import os

import pytest

import quorvin
from conftest import data

CLASSES = {
    quorvin.ErrorKind.GENERAL: quorvin.GeneralError,
    quorvin.ErrorKind.NOT_A_MOVIE: quorvin.NotAMovieError,
    quorvin.ErrorKind.COMPRESSED: quorvin.CompressedError,
    quorvin.ErrorKind.DAMAGED: quorvin.DamagedError,
    quorvin.ErrorKind.UNSUPPORTED: quorvin.UnsupportedError,
    quorvin.ErrorKind.TOO_LARGE: quorvin.TooLargeError,
    quorvin.ErrorKind.INPUT_OUTPUT: quorvin.InputOutputError,
    quorvin.ErrorKind.CHANGED_ON_DISK: quorvin.ChangedOnDiskError,
}


def test_every_kind_has_its_own_class_under_error():
    assert set(CLASSES) == set(quorvin.ErrorKind.__members__.values())
    assert len(set(CLASSES.values())) == len(CLASSES)
    assert all(issubclass(cls, quorvin.Error) and cls is not quorvin.Error for cls in CLASSES.values())


def raised(action):
    with pytest.raises(quorvin.Error) as caught:
        action()
    error = caught.value
    assert type(error) is CLASSES[error.kind]
    assert error.message in str(error)
    return error


# What fails, its kind, the file and tag it carries, and the command line
# that fails alike.
OPEN_CASES = [
    ("missing.swf", quorvin.ErrorKind.INPUT_OUTPUT),
    ("make-png.py", quorvin.ErrorKind.NOT_A_MOVIE),
    ("damaged/movie-header-cut-rect.swf", quorvin.ErrorKind.DAMAGED),
]


@pytest.mark.parametrize("name, kind", OPEN_CASES)
def test_a_movie_that_cannot_be_opened(cli, name, kind):
    path = data(name)
    error = raised(lambda: quorvin.open(path))
    assert (error.kind, error.file, error.tag) == (kind, path, None)
    assert str(error) == cli.error("info", path)


def test_bytes_that_are_no_movie():
    error = raised(lambda: quorvin.open(b"GIF89a and more"))
    assert (error.kind, error.file) == (quorvin.ErrorKind.NOT_A_MOVIE, None)


def damaged_pictures():
    for path in sorted(glob.glob(data("damaged", "*.swf"))):
        try:
            movie = quorvin.open(path)
        except quorvin.Error:
            continue
        for picture in movie.pictures:
            yield pytest.param(path, picture.index, id=f"{os.path.basename(path)}-tag{picture.index}")


@pytest.mark.parametrize("path, index", list(damaged_pictures()))
def test_a_picture_that_cannot_be_drawn(cli, tmp_path, path, index):
    picture = quorvin.open(path).picture(index)
    try:
        picture.pixels()
    except quorvin.Error as error:
        assert type(error) is CLASSES[error.kind]
        assert error.tag == index
        assert str(error) == cli.error("export", path, index, tmp_path / "out.png")
    else:
        cli.run("export", path, index, tmp_path / "out.png")  # draws for both


@pytest.mark.parametrize("movie, target, picture, kind, has_file", [
    ("picture-kinds.swf", 2, "haxe/sprite.png", quorvin.ErrorKind.UNSUPPORTED, False),  # DefineBits
    ("lossless.swf", 1, "missing.png", quorvin.ErrorKind.INPUT_OUTPUT, True),
    ("lossless.swf", 1, "damaged/bmp-rle4-cut.bmp", None, True),
    ("lossless.swf", 1, "make-png.py", None, True),                                   # not a picture file
])
def test_a_replacement_that_fails_changes_nothing(cli, tmp_path, movie, target, picture, kind, has_file):
    path, picture = data(movie), data(picture)
    opened = quorvin.open(path)
    before = [bytes(tag.body) for tag in opened.tags]
    error = raised(lambda: opened.replace(target, picture))
    assert kind is None or error.kind == kind
    assert (error.file is not None) == has_file
    assert str(error) == cli.error("replace", path, target, picture, "-o", tmp_path / "out.swf")
    assert [bytes(tag.body) for tag in opened.tags] == before


def test_a_save_that_cannot_be_written(tmp_path):
    movie = quorvin.open(data("lossless.swf"))
    target = tmp_path / "no-such-folder" / "out.swf"
    error = raised(lambda: movie.save(target))
    assert error.kind == quorvin.ErrorKind.INPUT_OUTPUT
    assert not target.parent.exists()
