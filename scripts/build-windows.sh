#!/usr/bin/env bash
# Cross-builds the program for 64-bit Windows into build-windows/ (executables in
# build-windows/bin), with Debian's mingw-w64. Installs what is missing; builds libxml2 from
# Debian's own source package (the version of the Linux build's libxml2-dev) and GoogleTest from
# Debian's googletest sources, both statically, into build-windows/third-party; makes a Wine
# prefix of its own in build-windows/wine for running the tests (scripts/test-windows.sh).
# Extra arguments go to cmake, e.g. -DQUELVANE_BUILD_APP=ON. Nothing outside build-windows/
# changes but the installed packages.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUELVANE_WINDOWS_BUILD_DIR:-$root/build-windows}"
third="$build/third-party"
prefix="$third/prefix"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
jobs="$(nproc)"

# rsvg-convert and icoutils draw the programs' icon and read the resources back in the tests;
# fp-utils' chmcmd makes the help file of the window's end-to-end test.
"$root/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 \
    dpkg-dev xz-utils ca-certificates librsvg2-bin icoutils fp-utils
mkdir -p "$build" "$third"

# libxml2 from Debian's source package, with Debian's patches, of the very version that the
# Linux build links. apt works on a list of sources and a cache of its own in the build folder,
# so the machine's apt configuration is left as it is.
libxml2_version="$(dpkg-query -W -f='${Version}' libxml2-dev)"
if [ "$(cat "$prefix/libxml2.version" 2>/dev/null)" != "$libxml2_version" ]; then
    echo "libxml2 $libxml2_version for Windows"
    apt_dir="$third/apt"
    rm -rf "$apt_dir" "$third/libxml2-src" "$third/libxml2-build"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/download"
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    cat > "$apt_dir/sources.list" <<SOURCES
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
SOURCES
    apt_options=(
        -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
        -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o "APT::Sandbox::User=root"
    )
    apt-get "${apt_options[@]}" -qq update
    (cd "$apt_dir/download" && apt-get "${apt_options[@]}" -qq source --download-only "libxml2=$libxml2_version")
    dpkg-source -x "$apt_dir/download"/libxml2_*.dsc "$third/libxml2-src" >/dev/null
    # Debian has no iconv for mingw: libxml2 then knows UTF-8/16, ASCII and ISO-8859-x itself,
    # and the program registers its own windows-1252 (common/xml/Windows1252.cpp).
    cmake -S "$third/libxml2-src" -B "$third/libxml2-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=OFF \
        -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF \
        -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_MODULES=OFF >/dev/null
    cmake --build "$third/libxml2-build" --parallel "$jobs"
    cmake --install "$third/libxml2-build" >/dev/null
    echo "$libxml2_version" > "$prefix/libxml2.version"
fi

# GoogleTest from Debian's sources of it.
gtest_version="$(dpkg-query -W -f='${Version}' googletest)"
if [ "$(cat "$prefix/googletest.version" 2>/dev/null)" != "$gtest_version" ]; then
    echo "GoogleTest $gtest_version for Windows"
    rm -rf "$third/googletest-build"
    cmake -S /usr/src/googletest -B "$third/googletest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF \
        >/dev/null
    cmake --build "$third/googletest-build" --parallel "$jobs"
    cmake --install "$third/googletest-build" >/dev/null
    echo "$gtest_version" > "$prefix/googletest.version"
fi

# The Wine prefix that runs the tests: one of our own, never the user's ~/.wine.
wine_run="$build/wine-run"
cat > "$wine_run" <<WINE
#!/bin/sh
# Runs a Windows program in the build's own Wine prefix. Its output goes through a file: the
# services that Wine starts with the first program outlive it and keep its output open, and a
# test runner reading a pipe would wait for them.
export WINEPREFIX="$build/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
output=\$(mktemp)
wine "\$@" >"\$output" 2>&1 </dev/null
status=\$?
cat "\$output"
rm -f "\$output"
exit \$status
WINE
chmod +x "$wine_run"
if [ ! -f "$build/wine/system.reg" ]; then
    echo "Wine prefix in $build/wine"
    WINEPREFIX="$build/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
    WINEPREFIX="$build/wine" wineserver -w
fi

# The "windows" preset, with this build folder's own libraries and Wine.
cmake -S "$root" --preset windows -B "$build" -DQUELVANE_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$wine_run" "$@" >/dev/null
cmake --build "$build" --parallel "$jobs"
