"""Every picture of a collection of movies, one JSON line each, inventoried
on a Dask cluster (Debian's python3-distributed).

    python3 -m quorvin.archive PATH... [-o OUT.jsonl] [--scheduler ADDRESS]
                               [--workers N] [--batch N]

PATHs are movies or folders (every .swf below a folder, in any case). Without
--scheduler a LocalCluster of N worker processes (one thread each) runs on
this machine; with it, the cluster whose scheduler listens there does the
work, and every worker must reach the movies by the same paths (a shared file
system) and import quorvin. The lines come out in the order of the movies;
a movie that cannot be read gives one line with its error, and the job goes
on. Each line is what quorvin-cli pictures writes for the picture.
"""

import contextlib
import os
import sys

import quorvin

# argparse and tempfile are imported where the command line needs them: the
# workers import this module for batch_lines alone, and an inventory of small
# movies is short enough for their import to show.


def movie_paths(paths):
    """The movies that PATHs name, as quorvin-cli pictures takes them: files
    as they are, folders as every regular .swf file below them (in any case,
    folders reached through a link not entered), by path."""
    found = []
    for path in paths:
        if not os.path.isdir(path):
            found.append(path)
            continue
        found.extend(sorted(movies_below(path), key=os.fsencode))
    return found


def movies_below(folder):
    """Every regular .swf file below the folder. The kind of each entry
    comes with the folder's listing, so that a folder of many movies costs
    no look-up per file. A folder that cannot be read is passed over (where
    quorvin-cli pictures writes a record of it)."""
    folders = [folder]
    while folders:
        try:
            listing = os.scandir(folders.pop())
        except OSError:
            continue
        with listing as entries:
            for entry in entries:
                if entry.is_dir(follow_symlinks=False):
                    folders.append(entry.path)
                elif entry.name.lower().endswith(".swf") and entry.is_file():
                    yield entry.path


def batch_lines(paths):
    """JSON Lines of a batch of movies: the task each worker runs."""
    return [record for path in paths for record in quorvin.picture_records(path)]


def batches(items, size):
    return [items[start : start + size] for start in range(0, len(items), size)]


def inventory(client, paths, batch=64):
    """The lines of every picture of the movies, computed on the client's
    cluster, yielded in the order of the movies."""
    futures = client.map(batch_lines, batches(paths, batch), pure=False)
    for future in futures:
        yield from future.result()
        future.release()


def main(argv=None):
    import argparse

    parser = argparse.ArgumentParser(prog="python3 -m quorvin.archive", description=__doc__.split("\n\n")[0])
    parser.add_argument("paths", nargs="+", metavar="PATH")
    parser.add_argument("-o", "--output", help="where the JSON Lines go (standard output by default)")
    parser.add_argument("--scheduler", help="the address of a running cluster's scheduler")
    parser.add_argument("--workers", type=int, default=os.cpu_count(), help="worker processes of a local cluster")
    parser.add_argument("--batch", type=int, default=64, help="movies per task")
    options = parser.parse_args(argv)

    from distributed import Client, LocalCluster

    paths = movie_paths(options.paths)
    if options.scheduler:
        client = Client(options.scheduler)
        cluster = None
    else:
        cluster = LocalCluster(
            n_workers=options.workers, threads_per_worker=1, processes=True, dashboard_address=None
        )
        client = Client(cluster)
    try:
        with output_file(options.output) as out:
            for line in inventory(client, paths, options.batch):
                out.write(line + "\n")
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    return 0


@contextlib.contextmanager
def output_file(name):
    """Standard output, or a file that replaces NAME only once complete."""
    import tempfile

    if name is None:
        yield sys.stdout
        return
    folder = os.path.dirname(os.path.abspath(name))
    handle, temporary = tempfile.mkstemp(prefix=".quorvin-inventory-", dir=folder)
    try:
        with os.fdopen(handle, "w", encoding="utf-8") as out:
            yield out
        os.chmod(temporary, 0o666 & ~current_umask())
        os.replace(temporary, name)
    except BaseException:
        os.unlink(temporary)
        raise


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


if __name__ == "__main__":
    sys.exit(main())
