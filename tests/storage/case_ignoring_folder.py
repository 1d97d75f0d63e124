#!/usr/bin/python3
"""A folder that ignores case and keeps spelling, as Windows and macOS folders do, mounted with
FUSE over an ordinary one: each name opens the entry that bears it in any case (its exact spelling
first), a new name keeps the spelling given, a rename that changes only the case of a name changes
its spelling, and a rename onto another entry's name in another case replaces that entry under its
own spelling. Inode numbers are the backing folder's, so two spellings of one file stat alike.

    case_ignoring_folder.py BACKING MOUNTPOINT

Returns once the folder is mounted and keeps serving it in the background until it is unmounted
(fusermount -u MOUNTPOINT)."""

import errno
import os
import sys
import time

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian's python3-fusepy
except ImportError:
    from fuse import FUSE, FuseOSError, Operations


# How libfuse passes futimens' UTIME_NOW and UTIME_OMIT (times in nanoseconds, as use_ns asks).
UTIME_NOW = (1 << 30) - 1
UTIME_OMIT = (1 << 30) - 2


class CaseIgnoringFolder(Operations):
    # Times as nanoseconds, and a change of one time alone (QFile::setFileTime) reaches utimens.
    use_ns = True
    flag_utime_omit_ok = 1

    def __init__(self, backing):
        self.backing = os.path.realpath(backing)

    def _real(self, path):
        current = self.backing
        for part in (p for p in path.split("/") if p):
            candidate = os.path.join(current, part)
            if not os.path.lexists(candidate):
                try:
                    names = os.listdir(current)
                except OSError:
                    names = []
                folded = part.casefold()
                matches = sorted(n for n in names if n.casefold() == folded)
                if matches:
                    candidate = os.path.join(current, matches[0])
            current = candidate
        return current

    def _spelled(self, path):
        """The path with its last name as given, in the folder its parents resolve to."""
        head, name = os.path.split(path.rstrip("/"))
        return os.path.join(self._real(head), name)

    def access(self, path, mode):
        if not os.access(self._real(path), mode, follow_symlinks=False):
            raise FuseOSError(errno.EACCES)

    def chmod(self, path, mode):
        os.chmod(self._real(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._real(path), uid, gid, follow_symlinks=False)

    def getattr(self, path, fh=None):
        st = os.lstat(self._real(path))
        attrs = {key: getattr(st, key) for key in (
            "st_gid", "st_mode", "st_nlink", "st_size", "st_uid", "st_ino")}
        for key in ("st_atime", "st_ctime", "st_mtime"):
            attrs[key] = getattr(st, key + "_ns")
        return attrs

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._real(path))

    def readlink(self, path):
        return os.readlink(self._real(path))

    def mknod(self, path, mode, dev):
        os.mknod(self._spelled(path), mode, dev)

    def mkdir(self, path, mode):
        os.mkdir(self._spelled(path), mode)

    def rmdir(self, path):
        os.rmdir(self._real(path))

    def unlink(self, path):
        os.unlink(self._real(path))

    def symlink(self, target, source):
        os.symlink(source, self._spelled(target))

    def link(self, target, source):
        os.link(self._real(source), self._spelled(target))

    def rename(self, old, new):
        source = self._real(old)
        target = self._real(new)
        if os.path.lexists(target) and os.path.samefile(source, target) and \
                not os.path.islink(target):
            target = self._spelled(new)  # the same file: only its spelling changes
        os.rename(source, target)

    def utimens(self, path, times=None):
        real = self._real(path)
        if times is None:
            os.utime(real, follow_symlinks=False)
            return
        st = os.lstat(real)
        now = time.time_ns()
        given = []
        for value, current in zip(times, (st.st_atime_ns, st.st_mtime_ns)):
            given.append(current if value == UTIME_OMIT else now if value == UTIME_NOW else value)
        os.utime(real, ns=tuple(given), follow_symlinks=False)

    def statfs(self, path):
        st = os.statvfs(self._real(path))
        return {key: getattr(st, key) for key in (
            "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files",
            "f_flag", "f_frsize", "f_namemax")}

    def open(self, path, flags):
        return os.open(self._real(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self._spelled(path), os.O_RDWR | os.O_CREAT | os.O_EXCL, mode)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        if fh is not None:
            os.ftruncate(fh, length)
        else:
            os.truncate(self._real(path), length)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        if datasync:
            os.fdatasync(fh)
        else:
            os.fsync(fh)
        return 0

    def fsyncdir(self, path, datasync, fh):
        return 0

    def release(self, path, fh):
        os.close(fh)
        return 0


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    # No caching of names or attributes: a name seen in one spelling must not outlive a rename
    # made under another. hard_remove: an unlinked open file leaves no ".fuse_hidden" entry.
    FUSE(CaseIgnoringFolder(sys.argv[1]), sys.argv[2], foreground=False, nothreads=True,
         use_ino=True, hard_remove=True, entry_timeout=0, attr_timeout=0, negative_timeout=0)


if __name__ == "__main__":
    main()
