#!/usr/bin/env bash
# The one lint entry point: clang-format over the tree's C++ files, then clang-tidy with the
# checks of .clang-tidy over a build's compile_commands.json. Exits non-zero on any finding.
#   scripts/lint.sh [--fix] [--format-only | --tidy-only] [--build DIR] [FILE...]
#     --fix          format in place instead of checking (then review with git diff)
#     --build DIR    the configured build whose compile_commands.json clang-tidy reads (build)
#     FILE...        only these files (default: every C++ file git tracks)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

fix=0 format=1 tidy=1 build=build
files=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        --fix) fix=1 ;;
        --format-only) tidy=0 ;;
        --tidy-only) format=0 ;;
        --build) build=${2:?--build needs a folder}; shift ;;
        --build=*) build=${1#--build=} ;;
        -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        --) shift; files+=("$@"); break ;;
        -*) echo "lint.sh: unknown option $1" >&2; exit 2 ;;
        *) files+=("$1") ;;
    esac
    shift
done
if [[ ${#files[@]} -eq 0 ]]; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi

find_tool() {
    for candidate in "$1" "$1-14" "$1-15" "$1-16"; do
        if command -v "$candidate" >/dev/null; then echo "$candidate"; return; fi
    done
    echo "lint.sh: $1 not found (scripts/install-deps.sh --lint installs it)" >&2
    exit 2
}

status=0
if [[ $format -eq 1 ]]; then
    clang_format=$(find_tool clang-format)
    if [[ $fix -eq 1 ]]; then
        "$clang_format" -i "${files[@]}"
        echo "lint.sh: formatted ${#files[@]} files; review with git diff" >&2
    else
        unformatted=()
        for f in "${files[@]}"; do
            "$clang_format" --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
        done
        if [[ ${#unformatted[@]} -gt 0 ]]; then
            printf 'not formatted (scripts/lint.sh --fix %s):\n' "FILE" >&2
            printf '  %s\n' "${unformatted[@]}" >&2
            status=1
        else
            echo "lint.sh: clang-format: ${#files[@]} files formatted" >&2
        fi
    fi
fi

if [[ $tidy -eq 1 ]]; then
    database=$build/compile_commands.json
    if [[ ! -f $database ]]; then
        echo "lint.sh: no $database: configure a build first (scripts/build.sh $build)" >&2
        exit 2
    fi
    run_clang_tidy=$(find_tool run-clang-tidy)
    clang_tidy=$(find_tool clang-tidy)
    # Only the translation units of the files asked for (every source when none was named).
    sources=()
    for f in "${files[@]}"; do
        [[ $f == *.cpp ]] && sources+=("$here/$f")
    done
    if [[ ${#sources[@]} -gt 0 ]]; then
        jobs=$(( $(nproc 2>/dev/null || echo 2) > 4 ? 4 : $(nproc 2>/dev/null || echo 2) ))
        # The sources that the build compiles; a file no target compiles has no flags to check with.
        mapfile -t compiled < <(python3 -c '
import json, os, sys
db = {os.path.realpath(e["file"]) for e in json.load(open(sys.argv[1]))}
for f in sys.argv[2:]:
    if os.path.realpath(f) in db:
        print(f)' "$database" "${sources[@]}")
        if [[ ${#compiled[@]} -gt 0 ]]; then
            # run-clang-tidy takes regular expressions: each file's path, escaped.
            mapfile -t patterns < <(printf '%s\n' "${compiled[@]}" | sed 's/[][\.*^$+?(){}|]/\\&/g; s/.*/^&$/')
            if ! "$run_clang_tidy" -quiet -clang-tidy-binary "$clang_tidy" -p "$build" -j "$jobs" \
                "${patterns[@]}" >"$build/clang-tidy.log" 2>&1; then
                sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E "(warning|error):" | sort -u >&2 ||
                    cat "$build/clang-tidy.log" >&2
                status=1
            else
                echo "lint.sh: clang-tidy: ${#compiled[@]} sources clean" >&2
            fi
        fi
    fi
fi
exit $status
