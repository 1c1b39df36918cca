#!/bin/sh
# Runs COMMAND with TMPDIR on a fresh tmpfs mounted noexec on DIR, as some
# machines mount their /tmp.  Meant to run in a mount namespace of its own
# (unshare -m), with which the mount goes.
# usage: scripts/in-noexec-tmpdir.sh DIR COMMAND...
set -eu
dir=$1
shift
mount -t tmpfs -o noexec,nosuid,nodev,mode=1777 tmpfs "$dir"
TMPDIR=$dir exec "$@"
