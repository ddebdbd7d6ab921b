#!/bin/sh
# The reference programs for bench/FileBench.cpp on the same machine:
# md5sum and sha1sum over 100 MB, python3's zlib over the 16 MB text the
# benchmark compresses. Prints seconds and MB/s.
set -e
data=$(mktemp)
trap 'rm -f "$data"' EXIT
head -c 104857600 /dev/urandom > "$data"
for tool in md5sum sha1sum; do
    start=$(date +%s.%N)
    $tool "$data" > /dev/null
    end=$(date +%s.%N)
    echo "$tool 100 MB: $(echo "$end - $start" | bc) s, $(echo "100 / ($end - $start)" | bc) MB/s"
done
python3 - <<'PY'
import time, zlib
line = b'key42="UGxheWVyIHByb2dyZXNzIDEyMzQ1Njc4OQ=="\r\n'
size = 16 << 20
data = bytes((line[i % len(line)] + (i // 977) % 3) & 255 for i in range(size))
start = time.perf_counter(); packed = zlib.compress(data); mid = time.perf_counter()
zlib.decompress(packed); end = time.perf_counter()
print("python3 zlib.compress 16 MB: %.1f MB/s" % (16 / (mid - start)))
print("python3 zlib.decompress 16 MB: %.1f MB/s" % (16 / (end - mid)))
PY
