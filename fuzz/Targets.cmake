# The fuzz targets, each fuzz/<target>.cpp: built with libFuzzer in
# fuzz/CMakeLists.txt, and with the plain driver ReplayMain.cpp in
# tests/CMakeLists.txt, where the test suite replays their committed inputs
# (fuzz/corpus/<target>, fuzz/regress/<target>). scripts/fuzz runs the same
# targets, each with its dictionary from fuzz/dict.
set(VELLPDF_FUZZ_TARGETS FuzzWrite FuzzSplitFields FuzzSplitText FuzzImage FuzzBmp FuzzFont)
