#!/usr/bin/env bash
# Builds the libFuzzer targets with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# each of them for a bounded time (FUZZ_SECONDS per target, 12 by default: about a minute in
# all). A crash, a hang of over 2 s on one input or more than 2 GB of memory fails the step;
# the input that caused it is kept under build-fuzz/findings/<target>/ and printed.
# For a long run, set FUZZ_SECONDS (3600 is an hour per target).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-12}"
targets=(fuzz_rtf_reader fuzz_text_decoding fuzz_script_header fuzz_script_command fuzz_chain_script fuzz_registry
  fuzz_journal_record)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOLVENAR_FUZZ=ON -DOLVENAR_SANITIZE=ON -DOLVENAR_TESTS=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build build-fuzz --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for target in "${targets[@]}"; do
  findings="$PWD/build-fuzz/findings/$target"
  scratch="$(mktemp -d)"
  rm -rf "$findings" && mkdir -p "$findings"
  # New inputs go to a scratch folder: the seed corpus in the repository stays as it is.
  if build-fuzz/fuzz/"$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=2 \
      -artifact_prefix="$findings/" -print_final_stats=1 \
      "$scratch" "fuzz/corpus/$target" >"$findings/log.txt" 2>&1; then
    echo "$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$findings/log.txt" | grep -o '[0-9]*$') inputs, no finding"
  else
    echo "FUZZING FOUND A FAULT in $target; the input and the log are in $findings:" >&2
    ls "$findings" >&2
    tail -n 40 "$findings/log.txt" >&2
    failed+=("$target")
  fi
  rm -rf "$scratch"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
