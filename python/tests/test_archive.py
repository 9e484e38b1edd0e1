"""The archive job: every picture of the fixtures inventoried on a Dask
LocalCluster of two worker processes, as the README runs it, line for line
what quorvin-cli pictures writes."""

import json
import os
import subprocess
import sys

import quorvin
from quorvin import archive
from conftest import DATA, data


def test_the_cluster_writes_the_lines_of_quorvin_cli_pictures(cli, tmp_path):
    folder = os.path.normpath(DATA)
    out = tmp_path / "inventory.jsonl"
    subprocess.run([sys.executable, "-m", "quorvin.archive", folder, "--workers", "2", "--batch", "8", "-o", out],
                   check=True, timeout=120)
    lines = out.read_text(encoding="utf-8").splitlines()
    # In the order of the movies, as one process makes them.
    serial = [line for path in archive.movie_paths([folder]) for line in archive.batch_lines([path])]
    assert lines == serial

    done = subprocess.run([cli.program, "pictures", folder, "-j", "1"], capture_output=True)
    assert done.returncode == 0, done.stderr
    assert sorted(out.read_bytes().splitlines()) == sorted(done.stdout.splitlines())
    # The fixtures hold broken movies and pictures: their error records are
    # among the lines compared.
    records = [json.loads(line) for line in lines]
    assert any("size" in record and "errorKind" in record for record in records)
    assert any("tagIndex" in record and "errorKind" in record for record in records)


def test_the_records_of_one_movie_are_those_of_the_command_line(cli, tmp_path):
    cases = [
        data("picture-kinds.swf"),                            # every kind that draws
        data("compressed", "cws-damaged.swf"),                # compressed, its tail damaged
        data("damaged", "movie-lossless2-index-beyond-table.swf"),  # a finding
        data("damaged", "movie-jpeg2-no-image.swf"),          # a picture that does not draw
        data("damaged", "movie-header-cut-rect.swf"),         # no movie: its error record
        str(tmp_path / "missing.swf"),                        # no file at all
    ]
    for path in cases:
        want = cli.run("pictures", path, check=False).stdout.splitlines()
        assert quorvin.picture_records(path) == want, path


def test_a_file_name_that_is_no_utf8_is_kept_as_the_command_line_keeps_it(cli, tmp_path):
    name = os.path.join(os.fsencode(tmp_path), b"caf\xe9.swf")
    with open(data("lossless.swf"), "rb") as source, open(name, "wb") as copy:
        copy.write(source.read())
    path = os.fsdecode(name)
    want = subprocess.run([cli.program, "pictures", name], capture_output=True, check=True).stdout
    assert "\n".join(quorvin.picture_records(path)) + "\n" == want.decode("utf-8")
    assert json.loads(quorvin.picture_records(path)[0])["path"] == path
