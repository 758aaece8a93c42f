#!/usr/bin/env bash
# A wrong-layer include fails to compile: builds each probe of tests/architecture with the
# include roots of the layer it stands in, and expects the include itself to be missing. The
# control probe, with headers of the layer's own roots, must compile.
set -uo pipefail
build=$1
fail=0
for probe in core_includes_platform core_includes_ui ui_includes_platform ui_includes_app; do
  out=$(cmake --build "$build" --target "norv_layer_probe_$probe" 2>&1)
  if [ $? -eq 0 ]; then
    echo "layers: $probe compiled, but its include crosses the layers"
    fail=1
  elif ! grep -q 'No such file or directory' <<<"$out"; then
    printf 'layers: %s failed for another reason:\n%s\n' "$probe" "$out"
    fail=1
  else
    echo "layers: $probe refused: $(grep -m1 'No such file' <<<"$out")"
  fi
done
if ! out=$(cmake --build "$build" --target norv_layer_probe_ui_includes_core_and_ui 2>&1); then
  printf 'layers: the control probe does not compile:\n%s\n' "$out"
  fail=1
fi
exit $fail
