#!/bin/sh
# Prints the software tree /tmp/sw of this machine, one line a file with its
# mode, owner, size and modification time, so that runs that must leave it
# alone can be held against it: the same output before and after.
set -eu
# The tools' messages and order, as parsed here, whatever the machine's locale.
LC_ALL=C
export LC_ALL
if [ -e /tmp/sw ]; then
    find /tmp/sw -printf '%M %u:%g %s %T@ %p\n' | sort -k 5
else
    echo "no /tmp/sw"
fi
