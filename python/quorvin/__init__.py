"""SWF movies from Python: their header and tags, every picture they hold as
a NumPy array, and new pictures put in their place, through the same format
library as quorvin-cli and with its rules.

    >>> import quorvin
    >>> movie = quorvin.open("game.swf")          # FWS, CWS or ZWS; a path or bytes
    >>> [p.kind for p in movie.pictures]
    >>> movie.pictures[0].pixels().shape          # (height, width, 4), uint8, straight alpha
    >>> movie.replace("@1", "sprite.png", true_colour=True)
    >>> movie.save("game-new.swf")

quorvin.picture_records(path) gives the JSON lines that quorvin-cli pictures
writes for a movie file, for inventories of many movies (quorvin.archive).

Failures raise quorvin.Error, of one subclass per kind (DamagedError,
InputOutputError, ...), carrying kind, file and tag.
"""

from ._quorvin import (
    ChangedOnDiskError,
    CompressedError,
    DamagedError,
    Error,
    ErrorKind,
    GeneralError,
    InputOutputError,
    Movie,
    NotAMovieError,
    Picture,
    Tag,
    TooLargeError,
    UnsupportedError,
    open,
    picture_records,
)


class ReplaceWarning(UserWarning):
    """What Movie.replace did that its caller might not expect: transparency
    dropped, an option that does not apply, a picture of another size."""


__all__ = [
    "ChangedOnDiskError",
    "CompressedError",
    "DamagedError",
    "Error",
    "ErrorKind",
    "GeneralError",
    "InputOutputError",
    "Movie",
    "NotAMovieError",
    "Picture",
    "ReplaceWarning",
    "Tag",
    "TooLargeError",
    "UnsupportedError",
    "open",
    "picture_records",
]
