#!/bin/sh
# Writes the golden courses anew from the built tests (the test preset's
# build); review the diff before committing it.
set -e
cd "$(dirname "$0")/../../../.."
cd build/test
LEVELGEN_GOLDEN=write ./test_game_levelgen --gtest_filter='GoldenCourseTest.*FromOneSeed'
