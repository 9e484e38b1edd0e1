"""Thousands of movies opened, read and dropped, as an inventory does:
memory stays where it was."""

import quorvin
from conftest import data


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * 4096


def work(movie_bytes):
    movie = quorvin.open(movie_bytes)
    for picture in movie.pictures:
        picture.pixels()
        picture.users
    [tag.body for tag in movie.tags]
    movie.describe(1)
    try:
        quorvin.open(b"FWS\x0a\0\0\0")
    except quorvin.Error as error:
        str(error)


def test_opening_thousands_of_movies_keeps_memory_bounded():
    with open(data("picture-kinds.swf"), "rb") as file:
        movie_bytes = file.read()
    for _ in range(300):
        work(movie_bytes)
    before = resident_bytes()
    for _ in range(3000):
        work(movie_bytes)
    # A round draws twelve pictures and lists every tag; a leak of any of it
    # would grow with the rounds far past the bound.
    assert resident_bytes() - before < 8 << 20
