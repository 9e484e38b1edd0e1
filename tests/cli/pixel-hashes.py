#!/usr/bin/python3
"""Checks the fingerprints of quorvin-cli pictures against an independent
computation: every picture tag of every uncompressed movie in tests/data is
decoded here (Python's zlib for lossless data, Pillow for JPEG, PNG and GIF
data, by scripts/check-pictures) and SHA-256 taken over its straight RGBA
rows; dataSha256 of lossless tags over what Python's zlib inflates. Every
lossless picture must match; the others are compared where the independent
decoder reads them. The records must also be the same with one worker and
with three.

Usage: pixel-hashes.py QUORVIN_CLI DATA_FOLDER. Exits 77 (skipped) without
Pillow.
"""
import hashlib
import importlib.machinery
import json
import os
import subprocess
import sys
import zlib

try:
    import PIL  # noqa: F401
except ImportError:
    print("Pillow (python3-pil) is missing: the fingerprints are not checked")
    sys.exit(77)

CLI, DATA = sys.argv[1], sys.argv[2]
HERE = os.path.dirname(os.path.abspath(__file__))
decoders = importlib.machinery.SourceFileLoader(
    "check_pictures", os.path.join(HERE, "..", "..", "scripts", "check-pictures")).load_module()


def movies():
    for directory, _, files in sorted(os.walk(DATA)):
        for name in sorted(files):
            path = os.path.join(directory, name)
            if name.endswith(".swf"):
                with open(path, "rb") as f:
                    if f.read(3) == b"FWS":
                        yield path


def rgba_sha256(image):
    return hashlib.sha256(image.convert("RGBA").tobytes()).hexdigest()


def main():
    paths = list(movies())
    runs = [subprocess.run([CLI, "pictures", "--sorted", "-j", jobs] + paths, capture_output=True)
            for jobs in ("1", "3")]
    if runs[0].stdout != runs[1].stdout:
        print("FAIL: one worker and three give different records")
        return 1
    records = [json.loads(line) for line in runs[0].stdout.decode("utf-8").splitlines()]
    by_place = {(r["path"], r.get("tagIndex")): r for r in records}
    failures, compared = [], {"lossless": 0, "other": 0}
    for path in paths:
        with open(path, "rb") as f:
            movie = f.read()
        tables = b""
        for index, code, body in decoders.records(movie):
            if code == 8:
                tables = body
            if code not in decoders.PICTURE_CODES:
                continue
            record = by_place.get((path, index))
            name = "%s tag %d" % (os.path.relpath(path, DATA), index)
            if record is None:
                failures.append(name + ": no record")
                continue
            lossless = code in (20, 36)
            if record.get("width") == 0 or record.get("height") == 0:
                if record["pixelsSha256"] != hashlib.sha256(b"").hexdigest():
                    failures.append(name + ": pixelsSha256 of no pixels differs")
                continue
            try:
                expected = decoders.independent(code, body, tables)
            except Exception:
                if record["pixelsSha256"] is not None and lossless:
                    failures.append(name + ": drawn, but the independent decoder fails")
                continue
            if record["pixelsSha256"] != rgba_sha256(expected):
                if lossless:
                    failures.append(name + ": pixelsSha256 differs")
                else:
                    print("note: %s (%s) differs from Pillow's decoding" % (name, record["format"]))
                continue
            compared["lossless" if lossless else "other"] += 1
            if lossless:
                data = zlib.decompress(body[8:] if body[2] == 3 else body[7:])
                if record["dataSha256"] != hashlib.sha256(data).hexdigest():
                    failures.append(name + ": dataSha256 differs")
    for failure in failures:
        print("FAIL: " + failure)
    print("pictures matched: %d lossless, %d others" % (compared["lossless"], compared["other"]))
    return 1 if failures or compared["lossless"] == 0 else 0


sys.exit(main())
