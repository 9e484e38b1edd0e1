"""New pictures through the module: the same movies as quorvin-cli replace
writes, the same warnings, and saves that lose nothing."""

import os
import shutil
import subprocess
import sys
import threading
import warnings

import numpy
import pytest

import quorvin
from conftest import data

OPTIONS = {"true_colour": "--true-colour", "keep_alpha": "--keep-alpha", "keep_jpeg": "--keep-jpeg",
           "keep_size": "--keep-size"}

# movie, target, picture file, options
REPLACEMENTS = [
    ("haxe-pictures.swf", "@1", "haxe/sprite.png", {}),                        # colour table, alpha dropped
    ("haxe-pictures.swf", "@1", "haxe/sprite.png", {"true_colour": True}),
    ("haxe-pictures.swf", "@4", "haxe/sprite.png", {"keep_alpha": True}),      # JPEG3 of another size
    ("haxe-pictures.swf", "@3", "haxe/photo.jpg", {"keep_jpeg": True}),        # stored as it is
    ("haxe-pictures.swf", "@2", "haxe/mask.png", {"true_colour": True}),       # true colour on JPEG data
    ("lossless.swf", "2", "haxe/sprite.png", {"keep_alpha": True}),
    ("ffmpeg-mjpeg-cws.swf", "1", "colour.jpg", {}),                           # keeps its compression
    ("keep-size.swf", "@1", "keep-size-2x.png", {"keep_size": True}),          # both shapes scaled
    ("keep-size.swf", "@1", "keep-size-2x.png", {}),                           # shapes as they were
]


def cli_warnings(stderr):
    """quorvin-cli's warnings, in the module's words for its options."""
    prefix = "quorvin-cli: warning: "
    told = [line[len(prefix):] for line in stderr.splitlines() if line.startswith(prefix)]
    return [text.replace("--keep-alpha keeps", "keep_alpha=True keeps").replace("--true-colour", "true_colour")
            for text in told]


@pytest.mark.parametrize("name, target, picture, options", REPLACEMENTS,
                         ids=[f"{r[0]}-{r[1]}-{'-'.join(r[3]) or 'plain'}" for r in REPLACEMENTS])
def test_replace_writes_what_the_command_line_writes(cli, tmp_path, name, target, picture, options):
    source, picture = data(name), data(picture)
    by_cli, by_module = tmp_path / "cli.swf", tmp_path / "module.swf"
    done = cli.run("replace", source, target, picture, "-o", by_cli, *(OPTIONS[o] for o in options))
    movie = quorvin.open(source)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        movie.replace(int(target) if target.isdigit() else target, picture, **options)
    movie.save(by_module)
    assert by_module.read_bytes() == by_cli.read_bytes()
    assert [str(w.message) for w in caught if w.category is quorvin.ReplaceWarning] == cli_warnings(done.stderr)


def test_keep_size_scales_the_shapes_that_draw_the_picture_and_nothing_else():
    kept, plain = quorvin.open(data("keep-size.swf")), quorvin.open(data("keep-size.swf"))
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        kept.replace("@1", data("keep-size-2x.png"), keep_size=True)
        plain.replace("@1", data("keep-size-2x.png"))
    told = [str(w.message) for w in caught if w.category is quorvin.ReplaceWarning]
    assert told == ["tag 2 (tagDefineBitsLossless): the new picture is 64 x 64 pixels, the old one was "
                    "32 x 32: the movie's shapes were drawn for the old size"]
    users = {shape["index"] for shape in kept.picture("@1").users["shapes"]}
    assert users
    for before, after in zip(plain.tags, kept.tags):
        # The picture is the same in both; only the shapes that draw it differ.
        assert (bytes(before.body) != bytes(after.body)) == (before.index in users), before.index


def test_pixels_put_back_in_true_colour_come_back_unchanged(tmp_path):
    movie = quorvin.open(data("picture-kinds.swf"))
    picture = movie.picture("@9")  # DefineBitsLossless2, format 5, translucent
    pixels = picture.pixels().copy()
    assert (pixels[..., 3] < 255).any()
    pixels[pixels[..., 3] == 255, :3] = [200, 30, 90]  # an edit of the opaque part
    movie.replace(picture, pixels, true_colour=True)
    movie.save(tmp_path / "edited.swf", compression="lzma")
    edited = quorvin.open(tmp_path / "edited.swf")
    assert edited.signature == "ZWS"
    numpy.testing.assert_array_equal(edited.picture("@9").pixels(), pixels)
    unchanged = [tag.index for tag in movie.tags if tag.index != picture.index]
    assert [bytes(edited.tags[i].body) for i in unchanged] == [bytes(movie.tags[i].body) for i in unchanged]


def test_an_opaque_array_of_three_channels_replaces_a_picture(tmp_path):
    movie = quorvin.open(data("lossless.swf"))
    colours = numpy.zeros((120, 160, 3), numpy.uint8)
    colours[:, :80] = [255, 0, 0]
    colours[:, 80:] = [0, 0, 255]
    movie.replace(1, colours)
    movie.save(tmp_path / "out.swf")
    pixels = quorvin.open(tmp_path / "out.swf").picture(1).pixels()
    numpy.testing.assert_array_equal(pixels[..., :3], colours)
    assert (pixels[..., 3] == 255).all()


@pytest.mark.parametrize("picture, error", [
    (numpy.zeros((4, 4, 4), numpy.float32), TypeError),
    (numpy.zeros((4, 4), numpy.uint8), ValueError),
    (numpy.zeros((4, 4, 2), numpy.uint8), ValueError),
    (b"not a picture", TypeError),
])
def test_arrays_that_are_no_pictures_are_refused(picture, error):
    movie = quorvin.open(data("lossless.swf"))
    before = bytes(movie.tags[1].body)
    with pytest.raises(error):
        movie.replace(1, picture)
    assert bytes(movie.tags[1].body) == before


@pytest.mark.parametrize("target, error", [
    (99, IndexError), (-1, IndexError), ("@77", KeyError), ("@x", ValueError)])
def test_targets_that_name_no_tag_are_refused(target, error):
    with pytest.raises(error):
        quorvin.open(data("lossless.swf")).replace(target, numpy.zeros((2, 2, 4), numpy.uint8))


def test_a_save_over_a_file_changed_by_others_is_refused(tmp_path):
    path = tmp_path / "movie.swf"
    shutil.copyfile(data("lossless.swf"), path)
    movie = quorvin.open(path)
    movie.replace(1, numpy.zeros((120, 160, 3), numpy.uint8))
    with open(path, "ab") as other:
        other.write(b"\0")
    theirs = path.read_bytes()
    with pytest.raises(quorvin.ChangedOnDiskError) as raised:
        movie.save(path)
    assert raised.value.kind == quorvin.ErrorKind.CHANGED_ON_DISK
    assert path.read_bytes() == theirs
    assert os.listdir(tmp_path) == ["movie.swf"]


def test_a_save_over_its_own_file_keeps_the_mode_and_the_link(tmp_path):
    target = tmp_path / "movie.swf"
    shutil.copyfile(data("lossless.swf"), target)
    target.chmod(0o640)
    link = tmp_path / "link.swf"
    link.symlink_to(target)
    movie = quorvin.open(link)
    with pytest.warns(quorvin.ReplaceWarning, match="the new picture is 2 x 2 pixels, the old one was 160 x 120"):
        movie.replace(1, numpy.zeros((2, 2, 3), numpy.uint8))
    movie.save(link)
    assert link.is_symlink() and (target.stat().st_mode & 0o777) == 0o640
    assert quorvin.open(target).picture(1).pixels().tolist() == [[[0, 0, 0, 255]] * 2] * 2
    with pytest.raises(ValueError):
        movie.save(tmp_path / "other.swf", compression="gzip")


def test_threads_draw_a_movie_while_it_is_edited():
    movie = quorvin.open(data("picture-kinds.swf"))
    old = movie.picture("@7").pixels()
    new = numpy.full((3, 5, 4), 255, numpy.uint8)
    seen, failures = [], []

    def draw():
        try:
            for _ in range(200):
                seen.append(movie.picture("@7").pixels())
                for picture in movie.pictures:
                    picture.pixels()
        except Exception as error:  # reported below, in the main thread
            failures.append(error)

    threads = [threading.Thread(target=draw) for _ in range(3)]
    for thread in threads:
        thread.start()
    for step in range(200):
        movie.replace("@7", new if step % 2 == 0 else old, true_colour=True)
    for thread in threads:
        thread.join()
    assert failures == []
    assert all(numpy.array_equal(pixels, old) or numpy.array_equal(pixels, new) for pixels in seen)


def test_threads_that_make_their_first_arrays_at_once_do_not_wait_for_each_other():
    # In a fresh interpreter, so that no array has been made before.
    program = """
import sys, threading, quorvin
movie = quorvin.open(sys.argv[1])
threads = [threading.Thread(target=lambda: [p.pixels() for p in movie.pictures]) for _ in range(4)]
for thread in threads: thread.start()
for thread in threads: thread.join()
"""
    subprocess.run([sys.executable, "-c", program, data("picture-kinds.swf")], check=True, timeout=60)
