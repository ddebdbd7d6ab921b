#!/bin/sh
# Builds the loader's libFuzzer target with clang and writes its seed
# corpus with the data-file writer. Not part of the normal build or CI.
#
#   tests/fuzz/build.sh [BUILD_DIR]        (default: build-fuzz)
#   BUILD_DIR/loader_fuzz -dict=tests/fuzz/loader.dict -max_total_time=600 \
#       BUILD_DIR/corpus BUILD_DIR/seeds
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build-fuzz}
mkdir -p "$out/obj" "$out/seeds" "$out/corpus"

cxx=${CXX_FUZZ:-clang++}
flags="-std=c++20 -g -O1 -ffp-contract=off -fno-omit-frame-pointer -I$root -I$root/tests"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined"

objects=""
# The loader with what its chunk readers use: the core, objects, the
# data-file readers and the graphics helpers (images, bitmaps).
for source in "$root"/runner/core/*.cpp "$root"/runner/object/*.cpp "$root"/runner/data/*.cpp \
              "$root"/runner/graphics/*.cpp; do
  name=$(echo "$source" | sed "s|$root/||; s|/|_|g; s|\.cpp$|.o|")
  $cxx $flags $sanitize -fsanitize=fuzzer-no-link -c "$source" -o "$out/obj/$name"
  objects="$objects $out/obj/$name"
done
$cxx $flags $sanitize -fsanitize=fuzzer "$root/tests/fuzz/LoaderFuzz.cpp" $objects \
  $(pkg-config --libs libpng zlib) -ljpeg -lgif -lpthread \
  -o "$out/loader_fuzz"

writer=""
for source in "$root"/tools/datafile/*.cpp; do
  case "$source" in */make_datafile.cpp) continue ;; esac
  writer="$writer $source"
done
$cxx $flags $(pkg-config --cflags json-c libpng zlib) "$root/tests/fuzz/MakeSeeds.cpp" $writer \
  $(pkg-config --libs json-c libpng zlib) -o "$out/make_seeds"
"$out/make_seeds" "$out/seeds"
echo "built $out/loader_fuzz; seeds in $out/seeds"
