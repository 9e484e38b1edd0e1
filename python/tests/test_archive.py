"""The archive job: every picture of the fixtures inventoried on a Dask
LocalCluster of two worker processes, as the README runs it."""

import json
import os
import subprocess
import sys

from quorvin import archive
from conftest import DATA


def records(lines):
    return sorted((json.loads(line) for line in lines), key=lambda r: (r["path"], r.get("index", -1)))


def test_the_cluster_inventories_every_picture_as_the_command_line_sees_it(cli, tmp_path):
    folder = os.path.normpath(DATA)
    out = tmp_path / "inventory.jsonl"
    subprocess.run([sys.executable, "-m", "quorvin.archive", folder, "--workers", "2", "--batch", "8", "-o", out],
                   check=True, timeout=120)
    lines = out.read_text(encoding="utf-8").splitlines()
    serial = [line for path in archive.movie_paths([folder]) for line in archive.batch_lines([path])]
    assert lines == serial

    # The same movies, pictures and failures as quorvin-cli scan gives.
    by_path = {}
    for record in records(lines):
        by_path.setdefault(record["path"], []).append(record)
    scanned = [json.loads(line) for line in cli.run("scan", "--sorted", folder).stdout.splitlines()]
    assert sorted(by_path) == sorted(movie["path"] for movie in scanned if movie.get("pictures") or "error" in movie)
    for movie in scanned:
        if "error" in movie:
            assert by_path[movie["path"]] == [
                {"path": movie["path"], "error": movie["error"], "errorKind": movie["errorKind"]}]
            continue
        got = [(r["index"], r["kind"], r.get("character"), r.get("format"), r.get("width"), r.get("height"))
               for r in by_path.get(movie["path"], [])]
        want = [(p["index"], p["kind"], p["characterId"] if p["format"] else None, p["format"] or None,
                 p["width"], p["height"]) for p in movie["pictures"]]
        assert got == want, movie["path"]
