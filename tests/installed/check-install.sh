#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds callers against it,
# through pkg-config and through find_package(VellPDF): the test's own file
# writer and document callers, the caller of every public operation, and the
# two example callers. Each writes a PDF that qpdf must find clean (the
# document caller one of four pages). The installed vellpdf command and its
# man page must be in place too, and the version header, the library, the
# pkg-config file, the CMake package and the command must give one version.
set -euo pipefail
build=$1 src=$2 work=$3 callers=$4
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log"

test -f "$prefix/include/vellpdf/VellPDF.h"
pc=$(find "$prefix" -name vellpdf.pc)
libdir=$(dirname "$(dirname "$pc")")
ls "$libdir"/libvellpdf.so.* > "$work/quiet.log"
test -L "$libdir/libvellpdf.so"
test -f "$libdir/cmake/VellPDF/VellPDFConfig.cmake"

export PKG_CONFIG_PATH=$(dirname "$pc")
g++ -std=c++17 -Wall -Wextra -Werror "$src/app.cpp" $(pkg-config --cflags --libs vellpdf) \
    -Wl,-rpath,"$libdir" -o "$work/app-pkgconfig"
"$work/app-pkgconfig" "$work/pkgconfig.pdf"
qpdf --check "$work/pkgconfig.pdf" > "$work/quiet.log"
g++ -std=c++17 -Wall -Wextra -Werror "$src/document.cpp" $(pkg-config --cflags --libs vellpdf) \
    -Wl,-rpath,"$libdir" -o "$work/document-pkgconfig"
"$work/document-pkgconfig" "$work/document.pdf"
qpdf --check "$work/document.pdf" > "$work/quiet.log"
test "$(qpdf --show-npages "$work/document.pdf")" = 4
g++ -std=c++17 -Wall -Wextra -Werror "$src/interface.cpp" $(pkg-config --cflags --libs vellpdf) \
    -Wl,-rpath,"$libdir" -o "$work/interface-pkgconfig"
"$work/interface-pkgconfig" "$work/interface.pdf"
qpdf --check "$work/interface.pdf" > /dev/null
test -f "$prefix/include/vellpdf/VellPDFVersion.h"
g++ -std=c++17 -Wall -Wextra -Werror "$src/version.cpp" $(pkg-config --cflags --libs vellpdf) \
    -Wl,-rpath,"$libdir" -o "$work/version-pkgconfig"
version=$("$work/version-pkgconfig")
[ "$version" = "$(pkg-config --modversion vellpdf)" ] || { echo "header $version, pkg-config $(pkg-config --modversion vellpdf)"; exit 1; }

cmake -S "$src/cmake-caller" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_BUILD_RPATH="$libdir" -DVELLPDF_EXPECTED_VERSION="$version" > "$work/cmake.log"
cmake --build "$work/cmake-build" > "$work/cmake-build.log"
"$work/cmake-build/app" "$work/cmake.pdf"
qpdf --check "$work/cmake.pdf" > "$work/quiet.log"
"$work/cmake-build/document" "$work/cmake-document.pdf"
qpdf --check "$work/cmake-document.pdf" > "$work/quiet.log"
"$work/cmake-build/interface" "$work/cmake-interface.pdf"
qpdf --check "$work/cmake-interface.pdf" > "$work/quiet.log"
[ "$("$work/cmake-build/version")" = "$version" ]
# The example callers, each built the way its directory shows.
cp -r "$callers" "$work/callers"
make -s -C "$work/callers/pkg-config" LDFLAGS="-Wl,-rpath,$libdir" CXXFLAGS="-Wall -Wextra -Werror" \
     > "$work/make.log"
"$work/callers/pkg-config/delivery-note" "$work/delivery-note.pdf" > "$work/quiet.log"
qpdf --check "$work/delivery-note.pdf" > "$work/quiet.log"
cmake -S "$work/callers/cmake" -B "$work/callers-cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_BUILD_RPATH="$libdir" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" > "$work/callers-cmake.log"
cmake --build "$work/callers-cmake-build" > "$work/callers-cmake-build.log"
"$work/callers-cmake-build/check-and-write" "$work/check-and-write.pdf" > "$work/quiet.log" 2> "$work/check-and-write.err"
grep -q '^line 4 dropped: too few fields$' "$work/check-and-write.err"
qpdf --check "$work/check-and-write.pdf" > "$work/quiet.log"

# The command, runnable from the prefix, and its man page.
test -f "$prefix/include/vellpdf/VellPDFTools.h"
[ "$("$prefix/bin/vellpdf" --version)" = "vellpdf $version (library $version)" ]
printf '\x81\xa1Page\tA4Y\t2970\t2100\n' > "$work/one.tsv"
"$prefix/bin/vellpdf" render "$work/one.tsv" > "$work/quiet.log"
qpdf --check "$work/one.pdf" > "$work/quiet.log"
man=$(find "$prefix" -path '*/man1/vellpdf.1')
test -n "$man"
warnings=$(groff -man -Tutf8 -k -ww -z "$man" 2>&1)
[ -z "$warnings" ] || { echo "vellpdf.1: $warnings"; exit 1; }
echo "installed tree ok"
