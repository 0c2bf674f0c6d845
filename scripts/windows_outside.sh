#!/usr/bin/env bash
# Builds the Windows cross build's outside libraries with MinGW-w64, once, into
# build/windows/outside (include/, lib/, bin/), from the sources that `scripts/deps.sh windows`
# fetched. One library at a time, each with at most OUTSIDE_JOBS (4) jobs; a library already
# built (its stamp in outside/stamps) is skipped. CMake-based ones use the preset's toolchain
# file, and so Wine as the emulator of their configure-time checks that run a program.
#
#   scripts/windows_outside.sh [library...]     default: all, in dependency order
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
prefix=$root/build/windows/outside
work=$root/build/windows/outside-work
sources=$root/build/windows/sources
jobs=${OUTSIDE_JOBS:-4}
mingw=x86_64-w64-mingw32
export WINEDEBUG=-all
mkdir -p "$prefix"/{include,lib,bin,stamps} "$work"

# The unpacked tree of a locked crate, from cargo's registry.
crate() {
  local manifest=$1 name=$2
  cargo metadata --format-version 1 --locked --offline --manifest-path "$manifest" |
    python3 -c '
import json, os, sys
for p in json.load(sys.stdin)["packages"]:
    if p["name"] == sys.argv[1]:
        print(os.path.dirname(p["manifest_path"]))' "$name"
}
crates=deps/windows/Cargo.toml
export PATH=$PATH:$HOME/.cargo/bin

# cmake_build <name> <source folder> [-D...]: configure, build and install one CMake project.
cmake_build() {
  local name=$1 src=$2
  shift 2
  rm -rf "$work/$name"
  mkdir -p "$work/$name"
  cmake -S "$src" -B "$work/$name" -G Ninja --log-level=WARNING >"$work/$name/configure.log" 2>&1 \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0077=NEW -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" || {
    tail -20 "$work/$name/configure.log" >&2
    return 1
  }
  cmake --build "$work/$name" -j "$jobs" >"$work/$name/build.log" 2>&1 || {
    grep -m 20 -B2 -A8 -E 'error|FAILED' "$work/$name/build.log" >&2
    return 1
  }
  cmake --install "$work/$name" >/dev/null
}

build_openssl() {
  local src
  src=$(crate $crates openssl-src)/openssl
  mkdir -p "$work/openssl"
  cd "$work/openssl"
  # A build cut short goes on where it stopped.
  [ -f Makefile ] || CC=$mingw-gcc-posix CXX=$mingw-g++-posix AR=$mingw-ar RANLIB=$mingw-ranlib \
    RC=$mingw-windres WINDRES=$mingw-windres perl "$src/Configure" mingw64 --prefix="$prefix" \
    --openssldir="$prefix/ssl" --libdir=lib no-shared no-module no-tests no-docs no-comp no-zlib \
    no-zlib-dynamic no-legacy no-quic no-capieng no-ssl3 no-md2 no-rc5 no-weak-ssl-ciphers \
    no-camellia no-idea no-seed -Wa,-mbig-obj >configure.log
  # One goal: two at once would write the same generated assembly files together.
  make -j "$jobs" build_sw >build.log 2>&1
  make install_sw >/dev/null
}

# zlib is Debian's own MinGW build (libz-mingw-w64-dev); the CMake projects find it there.
build_libpng() {
  cmake_build libpng "$(crate $crates freetype-sys)/libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF -DSKIP_INSTALL_EXECUTABLES=ON
}

# FreeType unpacks WOFF2 fonts with brotli, which no crate of the table carries: Debian's source.
build_brotli() {
  cmake_build brotli "$sources/brotli" -DBROTLI_DISABLE_TESTS=ON -DBROTLI_BUNDLED_MODE=OFF
}

build_freetype() {
  cmake_build freetype "$(crate $crates freetype-sys)/freetype2" -DFT_REQUIRE_ZLIB=ON \
    -DFT_REQUIRE_PNG=ON -DFT_REQUIRE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON
}

build_harfbuzz() {
  cmake_build harfbuzz "$(crate $crates harfbuzz-sys)/harfbuzz" -DHB_HAVE_FREETYPE=ON \
    -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_UTILS=OFF \
    -DHB_BUILD_SUBSET=OFF -DHB_HAVE_INTROSPECTION=OFF
}

# c_library <archive> <include flags...> -- <C files...>: compiled file by file into lib/<archive>.
c_library() {
  local archive=$1 flags=() files=()
  shift
  while [ "$1" != -- ]; do
    flags+=("$1")
    shift
  done
  shift
  files=("$@")
  local out=$work/$archive
  rm -rf "$out"
  mkdir -p "$out"
  printf '%s\n' "${files[@]}" |
    xargs -P "$jobs" -I{} sh -c 'f=$1; shift; o=$1; shift; "$@" -c "$f" -o "$o/$(basename "$f" .c).o"' _ {} "$out" \
      $mingw-gcc-posix -O2 -w "${flags[@]}"
  rm -f "$prefix/lib/$archive"
  $mingw-ar rcs "$prefix/lib/$archive" "$out"/*.o
}

# The two crates carry the sources without a build of their own (the ogg crate's CMake file
# needs files it leaves out): compiled here file by file, as the crates' own build scripts do.
build_ogg() {
  local src
  src=$(crate deps/windows/ogg/Cargo.toml ogg_next_sys)/ogg_vendor
  c_library libogg.a -I"$src/include" -- "$src/src/bitwise.c" "$src/src/framing.c"
  mkdir -p "$prefix/include/ogg"
  cp "$src"/include/ogg/*.h "$prefix/include/ogg/"
}

build_vorbis() {
  local src file common=()
  src=$(crate $crates vorbis-sys)/libvorbis
  for file in analysis bitrate block codebook envelope floor0 floor1 info lookup lpc lsp mapping0 mdct psy \
    registry res0 sharedbook smallft synthesis window; do
    common+=("$src/lib/$file.c")
  done
  local flags=(-I"$src/include" -I"$src/lib" -I"$prefix/include")
  c_library libvorbis.a "${flags[@]}" -- "${common[@]}"
  c_library libvorbisfile.a "${flags[@]}" -- "$src/lib/vorbisfile.c"
  c_library libvorbisenc.a "${flags[@]}" -- "$src/lib/vorbisenc.c"
  mkdir -p "$prefix/include/vorbis"
  cp "$src"/include/vorbis/*.h "$prefix/include/vorbis/"
}

build_utf8proc() {
  cmake_build utf8proc "$sources/utf8proc" -DUTF8PROC_ENABLE_TESTING=OFF -DUTF8PROC_INSTALL=ON
}

build_sdl2() {
  cmake_build sdl2 "$(crate $crates sdl2-sys)/SDL" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_TESTS=OFF -DSDL_STATIC_PIC=ON
}

build_tiff() {
  cmake_build tiff "$sources/tiff" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
    -Dzlib=ON -Djpeg=OFF -Dold-jpeg=OFF -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF \
    -Dlibdeflate=OFF -Dpixarlog=ON -Dcxx=OFF
}

# PNG and JPEG through stb, as Debian's build reads them; TIFF through libtiff.
build_sdl2_image() {
  cmake_build sdl2_image "$sources/libsdl2-image" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF -DSDL2IMAGE_TIF=ON -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF
}

build_libarchive() {
  cmake_build libarchive "$sources/libarchive" -DENABLE_TEST=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF \
    -DENABLE_CAT=OFF -DENABLE_ZLIB=ON -DENABLE_OPENSSL=OFF -DENABLE_CNG=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_NETTLE=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_BZip2=OFF -DENABLE_LZ4=OFF \
    -DENABLE_LIBB2=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_PCREPOSIX=OFF -DENABLE_ICONV=OFF \
    -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_INSTALL=ON
}

# Only the library: curl's own program would need the system libraries that static OpenSSL
# leaves to its users.
build_curl() {
  cmake_build curl "$sources/curl" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_USE_OPENSSL=ON \
    -DOPENSSL_ROOT_DIR="$prefix" -DOPENSSL_USE_STATIC_LIBS=ON -DCURL_ZLIB=ON -DCURL_BROTLI=OFF \
    -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF \
    -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DENABLE_MANUAL=OFF -DCURL_CA_BUNDLE=none \
    -DCURL_CA_PATH=none -DCMAKE_C_STANDARD_LIBRARIES="-lws2_32 -lcrypt32 -lbcrypt"
}

# Only the sample world's tests' builders write JPEG pictures; the SIMD parts would need nasm.
build_libjpeg() {
  cmake_build libjpeg "$sources/libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
}

# cpp-httplib's single header (Debian's binary package holds it split and compiled).
build_httplib() {
  cp "$sources/cpp-httplib/httplib.h" "$prefix/include/httplib.h"
}

all=(openssl libpng brotli freetype harfbuzz ogg vorbis utf8proc sdl2 tiff sdl2_image libarchive curl httplib libjpeg)
wanted=("$@")
((${#wanted[@]})) || wanted=("${all[@]}")
for name in "${wanted[@]}"; do
  stamp=$prefix/stamps/$name
  [ -f "$stamp" ] && continue
  echo "outside: building $name for Windows"
  start=$SECONDS
  # In a subshell of its own, outside any condition, so that its first failing command ends it.
  set +e
  (
    set -e
    "build_$name"
  )
  status=$?
  set -e
  if ((status != 0)); then
    echo "outside: $name failed to build (logs in $work/$name)" >&2
    exit 1
  fi
  touch "$stamp"
  echo "outside: $name built in $((SECONDS - start)) s"
done
