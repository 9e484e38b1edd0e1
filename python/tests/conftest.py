"""What the tests of the module share: quorvin-cli, the fixtures, and a way
to run the command line and read what it wrote."""

import json
import os
import subprocess

import numpy
import pytest
from PIL import Image

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data")


def pytest_addoption(parser):
    parser.addoption("--quorvin-cli", required=True, help="the quorvin-cli to compare the module with")


@pytest.fixture(scope="session")
def cli(request):
    program = request.config.getoption("--quorvin-cli")

    class Cli:
        @staticmethod
        def run(*arguments, check=True):
            done = subprocess.run([program, *map(str, arguments)], capture_output=True, text=True)
            if check and done.returncode != 0:
                raise AssertionError(f"quorvin-cli {' '.join(map(str, arguments))}: {done.stderr}")
            return done

        @staticmethod
        def error(*arguments):
            """The message quorvin-cli gives for a failing command line."""
            done = Cli.run(*arguments, check=False)
            assert done.returncode == 1, done.stderr
            lines = [line for line in done.stderr.splitlines() if not line.startswith("quorvin-cli: warning:")]
            assert lines and lines[-1].startswith("quorvin-cli: ")
            return lines[-1][len("quorvin-cli: ") :]

        @staticmethod
        def tags(movie):
            return json.loads(Cli.run("tags", movie, "--json").stdout)

        @staticmethod
        def exported(movie, index, folder):
            """The RGBA pixels of the PNG file that export writes, read by Pillow."""
            out = os.path.join(folder, f"tag{index}.png")
            Cli.run("export", movie, index, out)
            with Image.open(out) as picture:
                return numpy.asarray(picture.convert("RGBA"))

    Cli.program = program
    return Cli


def data(*parts):
    return os.path.normpath(os.path.join(DATA, *parts))
