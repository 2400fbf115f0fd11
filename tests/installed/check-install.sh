#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds the callers against it,
# once through pkg-config and once through find_package(VellPDF); each caller
# writes a PDF that qpdf must find clean (the document caller one of four
# pages).
set -euo pipefail
build=$1 src=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log"

test -f "$prefix/include/vellpdf/VellPDF.h"
pc=$(find "$prefix" -name vellpdf.pc)
libdir=$(dirname "$(dirname "$pc")")
ls "$libdir"/libvellpdf.so.* > /dev/null
test -L "$libdir/libvellpdf.so"
test -f "$libdir/cmake/VellPDF/VellPDFConfig.cmake"

export PKG_CONFIG_PATH=$(dirname "$pc")
g++ -std=c++17 -Wall -Wextra -Werror "$src/app.cpp" $(pkg-config --cflags --libs vellpdf) \
    -Wl,-rpath,"$libdir" -o "$work/app-pkgconfig"
"$work/app-pkgconfig" "$work/pkgconfig.pdf"
qpdf --check "$work/pkgconfig.pdf" > /dev/null
g++ -std=c++17 -Wall -Wextra -Werror "$src/document.cpp" $(pkg-config --cflags --libs vellpdf) \
    -Wl,-rpath,"$libdir" -o "$work/document-pkgconfig"
"$work/document-pkgconfig" "$work/document.pdf"
qpdf --check "$work/document.pdf" > /dev/null
test "$(qpdf --show-npages "$work/document.pdf")" = 4

cmake -S "$src/cmake-caller" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_BUILD_RPATH="$libdir" > "$work/cmake.log"
cmake --build "$work/cmake-build" > "$work/cmake-build.log"
"$work/cmake-build/app" "$work/cmake.pdf"
qpdf --check "$work/cmake.pdf" > /dev/null
"$work/cmake-build/document" "$work/cmake-document.pdf"
qpdf --check "$work/cmake-document.pdf" > /dev/null
echo "installed tree ok"
