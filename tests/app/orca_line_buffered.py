"""Runs Orca with its arguments, its debug file written line by line (Orca
leaves it block-buffered, so a test reading it would see what was spoken only
much later) and its process named orca, as Orca itself looks for others."""

import builtins
import ctypes
import runpy
import sys

debug_file = sys.argv[sys.argv.index('--debug-file') + 1]
plain_open = builtins.open


def line_buffered_open(file, mode='r', buffering=-1, *args, **kwargs):
    if file == debug_file:
        buffering = 1
    return plain_open(file, mode, buffering, *args, **kwargs)


builtins.open = line_buffered_open
PR_SET_NAME = 15
ctypes.CDLL(None).prctl(PR_SET_NAME, b'orca', 0, 0, 0)
sys.argv = ['/usr/bin/orca'] + sys.argv[1:]
runpy.run_path('/usr/bin/orca', run_name='__main__')
