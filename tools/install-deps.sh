#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine:
# Debian packages, the JUCE 8 sources (Debian's next release carries them as
# a source package) and the Source Sans Pro font from the npm registry.
# Safe to run again: what is already there is reused.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache="$root/.cache"
mkdir -p "$cache"

packages=(
    cmake ninja-build g++ pkg-config dpkg-dev
    libx11-dev libxrandr-dev libxinerama-dev libxext-dev libxcursor-dev
    libfreetype-dev libfontconfig1-dev zlib1g-dev libisal-dev libpng-dev libjpeg-dev libssl-dev
    xvfb openbox xdotool x11-utils imagemagick
    binutils-mingw-w64-x86-64
    clang libclang-rt-14-dev clang-format
    fuse2fs
    acl libacl1-dev  # setfacl for the tests; libacl reads the access lists the rules count
    g++-mingw-w64-x86-64-posix wine wine64
    ansible  # ansible-core with the community collections, whose chroot connection the deployment test uses
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing Debian packages: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The machine's own Debian mirror, read from its apt configuration.
debian_mirror() {
    local files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
    local uri
    uri=$(cat "${files[@]}" 2>/dev/null \
        | grep -oE '(https?|file)://[^ ]+' \
        | grep -E '/debian/?$' | head -n 1)
    [ -n "$uri" ] || { echo "no Debian entry found in /etc/apt" >&2; return 1; }
    echo "${uri%/}"
}

# A private apt for Debian's next release (its source packages, and its packages of
# architecture "all"), kept in .cache/apt: nothing of it reaches the system's apt.
next_release_apt=()
use_next_release_apt() {
    [ ${#next_release_apt[@]} -gt 0 ] && return
    local apt_dir="$cache/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    local mirror
    mirror=$(debian_mirror)
    printf 'deb-src %s trixie main\ndeb [arch=amd64] %s trixie main\n' "$mirror" "$mirror" > "$apt_dir/sources.list"
    next_release_apt=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o Dir::Etc::sourceparts=/dev/null
                      -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
                      -o "Dir::State::status=/dev/null" -o APT::Architecture=amd64)
    if ! ls "$apt_dir/lists" | grep -qi sources || ! ls "$apt_dir/lists" | grep -qi packages; then
        apt-get "${next_release_apt[@]}" update -qq
    fi
}

# The newest version of a next-release package ("showsrc" for a source package); it must
# start with $3.
next_release_version() {
    local command=$1 name=$2 major=$3 version
    version=$(apt-cache "${next_release_apt[@]}" "$command" "$name" | sed -n 's/^Version: //p' | head -n 1)
    case "$version" in
        "$major".*) echo "$version" ;;
        *) echo "expected $name $major.x in Debian's next release, found '$version'" >&2; exit 1 ;;
    esac
}

# Unpacks a source package of Debian's next release into .cache/<name>,
# with Debian's patches applied; the version must start with $2.
fetch_source_package() {
    local name=$1 major=$2
    local dir="$cache/$name"
    [ -f "$dir/CMakeLists.txt" ] && return
    use_next_release_apt
    local opts=("${next_release_apt[@]}")
    mkdir -p "$cache/download/$name"
    local version
    version=$(next_release_version showsrc "$name" "$major")
    local work="$cache/download/$name"
    (cd "$work" && apt-get "${opts[@]}" source --download-only "$name" >/dev/null 2>&1)
    rm -rf "$work/unpacked"
    (cd "$work" && dpkg-source -x ./"${name}"_*.dsc unpacked >/dev/null 2>&1)
    rm -rf "$dir"
    mv "$work/unpacked" "$dir"
    rm -rf "$work"
    echo "$name $version unpacked into $dir"
}

# Unpacks the upstream sources of a next-release source package (its .orig tarball, which
# apt checks against the signed index) into .cache/<name>; the version must start with $2.
fetch_upstream_source() {
    local name=$1 major=$2
    local dir="$cache/$name" work="$cache/download/$name"
    [ -f "$dir/CMakeLists.txt" ] && return
    use_next_release_apt
    next_release_version showsrc "$name" "$major" >/dev/null
    rm -rf "$work"
    mkdir -p "$work/unpacked"
    (cd "$work" && apt-get "${next_release_apt[@]}" source --download-only --tar-only "$name" >/dev/null 2>&1)
    tar -xf "$work"/*.orig.tar.* -C "$work/unpacked" --strip-components=1
    rm -rf "$dir"
    mv "$work/unpacked" "$dir"
    rm -rf "$work"
}

fetch_font() {
    local font="$cache/fonts/SourceSansPro-Regular.ttf"
    [ -f "$font" ] && return
    mkdir -p "$cache/fonts/pack"
    (cd "$cache/fonts/pack" && npm pack --silent source-sans-pro@2.20.2 >/dev/null \
        && tar -xzf source-sans-pro-2.20.2.tgz package/TTF/SourceSansPro-Regular.ttf)
    mv "$cache/fonts/pack/package/TTF/SourceSansPro-Regular.ttf" "$font"
    rm -rf "$cache/fonts/pack"
}

# The font comes from the npm registry. A bare Debian 12 has no npm: Debian's own package
# brings it. An npm already on the path (Node.js from elsewhere) is used as it is, since
# Debian's would replace that Node.js.
if ! command -v npm >/dev/null; then
    echo "Installing Debian's npm"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm >/dev/null
fi
# The Windows headers and import libraries of MinGW-w64 12 (Debian 12 has 10, which lacks
# d2d1_3.h), unpacked into one tree: its include/ holds relative links into share/.
fetch_mingw_w64_headers() {
    local dir="$cache/mingw-w64-12"
    [ -f "$dir/usr/x86_64-w64-mingw32/include/d2d1_3.h" ] && return
    use_next_release_apt
    local work="$cache/download/mingw-w64" name
    rm -rf "$work" "$dir"
    mkdir -p "$work"
    for name in mingw-w64-common mingw-w64-x86-64-dev; do
        (cd "$work" && apt-get "${next_release_apt[@]}" download \
            "$name=$(next_release_version show "$name" 12.0)" >/dev/null 2>&1)
    done
    for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$work/tree"; done
    mv "$work/tree" "$dir"
    rm -rf "$work"
    echo "MinGW-w64 12 headers and libraries unpacked into $dir"
}

# zlib, libpng and libjpeg for the Windows build, static, in .cache/windows-libs: Debian's
# framework sources use the system's, and Debian 12 has only zlib built for Windows.
build_windows_libraries() {
    local prefix="$cache/windows-libs"
    [ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/include/jpegint.h" ] && return
    local work="$cache/download/windows-libs"
    rm -rf "$work" "$prefix"
    mkdir -p "$work" "$prefix/include" "$prefix/lib"
    (cd "$work" && apt-get download libz-mingw-w64-dev >/dev/null 2>&1)
    dpkg-deb -x "$work"/libz-mingw-w64-dev_*.deb "$work/zlib"
    cp "$work"/zlib/usr/x86_64-w64-mingw32/include/z*.h "$prefix/include/"
    cp "$work"/zlib/usr/x86_64-w64-mingw32/lib/libz.a "$prefix/lib/"

    fetch_upstream_source libpng1.6 1.6
    fetch_upstream_source libjpeg-turbo 1:2.1
    local cmake_windows=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
                         -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW64Toolchain.cmake" -DCMAKE_PREFIX_PATH="$prefix")
    cmake -S "$cache/libpng1.6" -B "$work/libpng" "${cmake_windows[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
        -DPNG_TESTS=OFF -DPNG_TOOLS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix" -Wno-dev >/dev/null
    cmake --build "$work/libpng" --target install >/dev/null
    cmake -S "$cache/libjpeg-turbo" -B "$work/libjpeg" "${cmake_windows[@]}" -DENABLE_SHARED=OFF \
        -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -Wno-dev >/dev/null
    cmake --build "$work/libjpeg" --target install >/dev/null
    # The framework reads the decompressor's internals (JPEG_INTERNALS).
    cp "$cache/libjpeg-turbo/jpegint.h" "$prefix/include/"
    rm -rf "$work"
    echo "zlib, libpng and libjpeg for Windows built into $prefix"
}

# A copy of the framework with the repository's patches for one platform applied
# (cmake/juce-<platform>-patches, each with its reason on its first line); made again
# whenever the patches change.
prepare_framework() {
    local dir="$cache/$1" patches=("$root/cmake/$2"/*.patch)
    local stamp
    stamp=$(cat "${patches[@]}" | sha256sum | cut -d' ' -f1)
    [ "$(cat "$dir/.patches" 2>/dev/null)" = "$stamp" ] && return
    rm -rf "$dir.new"
    cp -a "$cache/juce" "$dir.new"
    for patch in "${patches[@]}"; do
        patch -d "$dir.new" -p1 --quiet --forward < "$patch"
    done
    echo "$stamp" > "$dir.new/.patches"
    rm -rf "$dir"
    mv "$dir.new" "$dir"
    echo "framework copy prepared in $dir (${#patches[@]} patches)"
}

fetch_source_package juce 8
fetch_source_package catch2 3
fetch_font
fetch_mingw_w64_headers
build_windows_libraries
prepare_framework juce-linux juce-linux-patches
prepare_framework juce-windows juce-mingw-patches
