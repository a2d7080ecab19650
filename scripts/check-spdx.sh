#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file carries the licence's SPDX line: first in C++ files, first or right after
# the shebang in CMake files and shell scripts.
#   check-spdx.sh SOURCE_DIR
set -euo pipefail
cd "$1"
list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.cmake' '*.sh' '*CMakeLists.txt'
  else
    # Build folders inside the tree hold generated files; they are no one's sources.
    find . \( -name .git -o -exec test -e '{}/CMakeCache.txt' \; \) -prune -o -type f \
      \( -name '*.cpp' -o -name '*.h' -o -name '*.cmake' -o -name '*.sh' -o -name CMakeLists.txt \) -print
  fi
}
missing=0
while IFS= read -r file; do
  [[ -f "$file" ]] || continue
  case "$file" in
    *.cpp | *.h) want='// SPDX-License-Identifier: GPL-3.0-or-later' ;;
    *) want='# SPDX-License-Identifier: GPL-3.0-or-later' ;;
  esac
  first="$(head -n 1 "$file")"
  if [[ "$first" == '#!'* ]]; then first="$(sed -n 2p "$file")"; fi
  if [[ "$first" != "$want" ]]; then
    printf 'no SPDX line: %q\n' "$file" >&2
    missing=$((missing + 1))
  fi
done < <(list_files)
if [[ "$missing" -gt 0 ]]; then
  echo "$missing source file(s) without the SPDX line" >&2
  exit 1
fi
