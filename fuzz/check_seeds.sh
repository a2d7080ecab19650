#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The seed corpora in the tree are what the generator writes: GENERATOR CORPUS_FOLDER.
# Targets whose seeds come from elsewhere (a folder the generator does not write) are left alone.
set -euo pipefail
generator="$1"
corpus="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$generator" "$work"
status=0
for made in "$work"/*/; do
  name="$(basename "$made")"
  if ! diff -r "$made" "$corpus/$name" >/dev/null; then
    echo "fuzz/corpus/$name differs from what the generator writes; run: qv_fuzz_seeds fuzz/corpus" >&2
    status=1
  fi
done
exit $status
