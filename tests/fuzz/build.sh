#!/bin/sh
# Builds every libFuzzer target with clang and writes their seed corpora
# with the project's own writers. Not part of the normal build or CI.
#
#   tests/fuzz/build.sh [BUILD_DIR]              builds all (default: build-fuzz)
#   tests/fuzz/run.sh TARGET SECONDS [BUILD_DIR] runs one target for a while
#
# Targets: loader, image, wave, description, state, bytecode, sound, dstext,
# packet, websocket, rely, ini, inflate, snapshot, extension, model, highscore,
# achievementcache, securemap, skeleton, regexp, json (see each
# *Fuzz.cpp).
# The engine sources are compiled once into one archive per subsystem, so a
# target links only the members it reaches; ninja rebuilds what changed.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build-fuzz}
mkdir -p "$out"
out=$(cd "$out" && pwd)

cxx=${CXX_FUZZ:-clang++}
flags="-std=c++20 -g -O1 -ffp-contract=off -fno-omit-frame-pointer -I$root -I$root/tests"
flags="$flags $(pkg-config --cflags json-c libpng zlib sdl2 epoxy libzip libcurl freetype2 libffi libpcre libutf8proc)"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
libs="$(pkg-config --libs libpng zlib json-c sdl2 epoxy libzip vorbisidec libcurl freetype2 libffi libpcre libutf8proc) -lbox2d -ljpeg -lgif -lpthread"

ninja_file="$out/build.ninja"
{
  echo "cxx = $cxx"
  echo "flags = $flags"
  echo "sanitize = $sanitize"
  echo "libs = $libs"
  echo "rule cc"
  echo "  command = \$cxx \$flags \$sanitize \$extra -MMD -MF \$out.d -c \$in -o \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  echo "rule ar"
  echo "  command = rm -f \$out && ar qcs \$out \$in"
  echo "rule link"
  echo "  command = \$cxx \$sanitize \$extra \$in -Wl,--start-group \$archives -Wl,--end-group \$libs \$morelibs -o \$out"
  echo "rule tool"
  echo "  command = \$cxx \$flags \$in \$libs -o \$out"
  echo "rule builtinfont"
  echo "  command = ./make-builtin-font \$font \$out"
  echo "rule seeds"
  echo "  command = ./make_seeds seeds && touch seeds/.done"

  # The builtin font's glyphs, rendered by our own tool as the CMake build
  # does, belong to the data subsystem.
  echo "build make-builtin-font: tool $root/tools/builtinfont/make_builtin_font.cpp"
  echo "build gen/BuiltinFontData.cpp: builtinfont | make-builtin-font"
  echo "  font = ${BUILTIN_FONT_FILE:-/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf}"
  echo "build obj/gen_BuiltinFontData.o: cc gen/BuiltinFontData.cpp"
  echo "  extra = -fsanitize=fuzzer-no-link"

  # One archive per engine subsystem (every folder under runner/, as the
  # CMake build takes them), instrumented for the fuzzer.
  archives=""
  for dir in "$root"/runner/*/; do
    sub=$(basename "$dir")
    members=""
    for source in $(find "$dir" -name '*.cpp' -o -name '*.c' | sort); do
      object="obj/$(echo "$source" | sed "s|$root/||; s|/|_|g; s|\.c\(pp\)\{0,1\}$|.o|")"
      echo "build $object: cc $source"
      echo "  extra = -fsanitize=fuzzer-no-link"
      members="$members $object"
    done
    [ -n "$members" ] || continue
    [ "$sub" != data ] || members="$members obj/gen_BuiltinFontData.o"
    echo "build lib/$sub.a: ar$members"
    archives="$archives lib/$sub.a"
  done

  # The data-file writer: read by one target, and used to write the seeds.
  writer=""
  for source in "$root"/tools/datafile/*.cpp; do
    case "$source" in */make_datafile.cpp) continue ;; esac
    object="obj/$(echo "$source" | sed "s|$root/||; s|/|_|g; s|\.cpp$|.o|")"
    echo "build $object: cc $source"
    echo "  extra = -fsanitize=fuzzer-no-link"
    writer="$writer $object"
  done
  echo "build lib/writer.a: ar$writer"

  # The compiled game's side of the code link, empty (see NoGameLink.cpp).
  echo "build obj/fuzz_NoGameLink.o: cc $root/tests/fuzz/NoGameLink.cpp"
  echo "  extra = -fsanitize=fuzzer-no-link"
  echo "build lib/nogame.a: ar obj/fuzz_NoGameLink.o"

  archives="$archives lib/writer.a lib/nogame.a"
  for target in loader image wave description state bytecode sound dstext packet websocket rely ini inflate snapshot extension model highscore achievementcache securemap skeleton regexp json; do
    name=$(echo "$target" | sed 's/^./\U&/; s/^Bytecode$/ByteCode/; s/^Dstext$/DsText/; s/^Achievementcache$/AchievementCache/; s/^Securemap$/SecureMap/; s/^Regexp$/RegExp/')
    echo "build obj/fuzz_$target.o: cc $root/tests/fuzz/${name}Fuzz.cpp"
    echo "  extra = -fsanitize=fuzzer-no-link"
    echo "build ${target}_fuzz: link obj/fuzz_$target.o | $archives"
    echo "  extra = -fsanitize=fuzzer"
    echo "  archives = $archives"
  done

  # The seed writer reuses the image test fixtures, made with the codecs.
  echo "build obj/make_seeds.o: cc $root/tests/fuzz/MakeSeeds.cpp"
  echo "build obj/image_fixtures.o: cc $root/tests/graphics/ImageFixtures.cpp"
  echo "build make_seeds: link obj/make_seeds.o obj/image_fixtures.o | $archives"
  echo "  extra = -fsanitize=fuzzer-no-link"
  echo "  morelibs = -lgtest"
  echo "  archives = $archives"
  echo "build seeds/.done: seeds make_seeds"
  echo "default loader_fuzz image_fuzz wave_fuzz description_fuzz state_fuzz bytecode_fuzz sound_fuzz dstext_fuzz packet_fuzz websocket_fuzz rely_fuzz ini_fuzz inflate_fuzz snapshot_fuzz extension_fuzz model_fuzz highscore_fuzz achievementcache_fuzz securemap_fuzz skeleton_fuzz regexp_fuzz json_fuzz seeds/.done"
} > "$ninja_file"

mkdir -p "$out/seeds"
ninja -C "$out" -j "${FUZZ_JOBS:-3}"
echo "built the targets in $out; seeds in $out/seeds/<target>"
