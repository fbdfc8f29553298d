#!/usr/bin/env bash
# Builds one libFuzzer program with clang and runs it for a while:
#   scripts/fuzz.sh TARGET SECONDS
# TARGET is plist_reader, package_install, http_request, form_body or
# tournament_request. The build goes to build/fuzz (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, no tests or benchmarks); the run starts from the seeds in
# fuzz/corpus/TARGET, which it only reads, with the words of fuzz/TARGET.dict when there
# is one, and keeps what it finds in build/fuzz/corpus/TARGET. A crash leaves its input
# in build/fuzz/findings/ and the script fails. Needs clang and libclang-rt-14-dev.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 TARGET SECONDS (plist_reader, package_install, http_request, form_body, tournament_request)" >&2
  exit 2
fi
target=$1
seconds=$2
case "$target" in
  plist_reader | package_install | http_request | form_body | tournament_request) ;;
  *)
    echo "$0: no fuzzer named $target" >&2
    exit 2
    ;;
esac
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "$0: SECONDS must be a whole number" >&2
  exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILL_SANITIZE=ON -DQUILL_FUZZ=ON -DQUILL_BUILD_TESTS=OFF -DQUILL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target "fuzz_$target" -j4

corpus="$build/corpus/$target"
findings="$build/findings"
mkdir -p "$corpus" "$findings"
# The package fuzzer writes its sandbox into TMPDIR: a memory file system where there is one.
if [[ -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
dictionary=()
if [[ -f "$root/fuzz/$target.dict" ]]; then dictionary=(-dict="$root/fuzz/$target.dict"); fi
"$build/bin/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/$target-" \
  "${dictionary[@]}" "$corpus" "$root/fuzz/corpus/$target"
