#!/usr/bin/env bash
# Builds, for WebAssembly, the libraries the game links, from Debian's own source packages
# (apt-get source; tools/install-deps.sh web adds the deb-src entry and emscripten). Nothing is
# fetched from anywhere else: emscripten's ports stay unused.
#
#   tools/web/build-deps.sh [OUT]     OUT defaults to build/web-deps
#
# Sources are kept in OUT/src, each library is built in OUT/work/<name> and installed into
# OUT/prefix; a library whose stamp (OUT/stamps/<name>, holding its source version and the
# options below) is current is skipped, so a second run takes a second. ICU is built twice: a
# small native build gives the tools that cut its data (line and character breaks only, for the
# game's 16 languages) and the cross build links only its common library.
set -euo pipefail

cd "$(dirname "$0")/../.."
OUT="$(realpath -m "${1:-build/web-deps}")"
JOBS="${JOBS:-6}"
PREFIX="$OUT/prefix"
SRC="$OUT/src"
WORK="$OUT/work"
STAMPS="$OUT/stamps"
LOG="$OUT/build.log"
mkdir -p "$PREFIX" "$SRC" "$WORK" "$STAMPS"
# emcc's JavaScript optimiser needs acorn, which Debian keeps here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$OUT}"
export EM_PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig"
export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig"
# The same code-generation flags for every library and the game (tools/web/CMakeLists flags).
WASM_CFLAGS="-O2"

for tool in emcc emcmake emconfigure emmake; do
  command -v "$tool" > /dev/null || { echo "web deps: $tool is missing (tools/install-deps.sh web)" >&2; exit 1; }
done

# Debian's source package name, the version that is built, then the directory its upstream
# tarball unpacks to (a glob).
source_dir() { # package -> unpacked source directory
  local pkg="$1" dsc dir
  dsc=$(ls "$SRC"/"${pkg}"_*.dsc 2> /dev/null | head -n1 || true)
  if [ -z "$dsc" ]; then
    (cd "$SRC" && apt-get source --download-only "$pkg") >> "$LOG" 2>&1 || {
      echo "web deps: apt-get source $pkg failed (is the deb-src entry there? tools/install-deps.sh web)" >&2
      exit 1
    }
    dsc=$(ls "$SRC"/"${pkg}"_*.dsc | head -n1)
  fi
  dir="$SRC/$(basename "$dsc" .dsc)"
  if [ ! -d "$dir" ]; then
    # The upstream tarball alone: the game builds the upstream sources as they stand.
    local tarball
    tarball=$(ls "$SRC"/"${pkg}"_*.orig.tar.* | grep -v '\.asc$' | grep -v -- '-[a-z0-9]*\.tar' | head -n1 || true)
    [ -n "$tarball" ] || tarball=$(ls "$SRC"/"${pkg}"_*.orig.tar.* | grep -v '\.asc$' | head -n1)
    mkdir -p "$dir.tmp"
    tar -xf "$tarball" -C "$dir.tmp"
    local inner
    inner=$(ls "$dir.tmp")
    if [ "$(echo "$inner" | wc -l)" -eq 1 ] && [ -d "$dir.tmp/$inner" ]; then
      mv "$dir.tmp/$inner" "$dir"
      rmdir "$dir.tmp"
    else
      mv "$dir.tmp" "$dir"
    fi
  fi
  echo "$dir"
}

# Runs a library's build unless its stamp says it is current; the stamp holds the source
# directory and the options, so a change of either rebuilds it.
built() { # name stamp-text -> 0 when current
  [ -f "$STAMPS/$1" ] && [ "$(cat "$STAMPS/$1")" = "$2" ]
}

cmake_lib() { # name package [cmake options...]
  local name="$1" pkg="$2"
  shift 2
  local dir
  dir=$(source_dir "$pkg")
  local stamp="$dir $WASM_CFLAGS $*"
  if built "$name" "$stamp"; then return; fi
  printf 'web deps: %s ... ' "$name"
  rm -rf "${WORK:?}/$name"
  {
    emcmake cmake -S "$dir" -B "$WORK/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_FLAGS="$WASM_CFLAGS" -DCMAKE_CXX_FLAGS="$WASM_CFLAGS" \
      -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
      -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" &&
      cmake --build "$WORK/$name" -j "$JOBS" && cmake --install "$WORK/$name"
  } >> "$LOG" 2>&1 || {
    echo "failed; the log is $LOG:"
    tail -n 30 "$LOG" >&2
    exit 1
  }
  echo "$stamp" > "$STAMPS/$name"
  echo done
}

: > "$LOG"

Z="-DZLIB_LIBRARY=$PREFIX/lib/libz.a -DZLIB_INCLUDE_DIR=$PREFIX/include"

# zlib's own configure (its CMake build wants files Debian's tarball leaves out), in a copy of its
# sources since it builds in place.
zlib_dir=$(source_dir zlib)
zlib_stamp="$zlib_dir $WASM_CFLAGS"
if ! built zlib "$zlib_stamp"; then
  printf 'web deps: zlib ... '
  rm -rf "${WORK:?}/zlib" && cp -r "$zlib_dir" "$WORK/zlib"
  (cd "$WORK/zlib" && CFLAGS="$WASM_CFLAGS" emconfigure ./configure --static --prefix="$PREFIX" &&
    emmake make -j "$JOBS" libz.a && emmake make install) >> "$LOG" 2>&1 || {
    echo "failed; the log is $LOG:"
    tail -n 30 "$LOG" >&2
    exit 1
  }
  echo "$zlib_stamp" > "$STAMPS/zlib"
  echo done
fi
cmake_lib libpng libpng1.6 $Z -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF
# FreeType reads gzip-packed fonts with the zlib above (its own copy would clash with it).
cmake_lib freetype freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON $Z
cmake_lib harfbuzz harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_HAVE_ICU=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_GOBJECT=OFF \
  -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_TESTS=OFF \
  -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2"
cmake_lib pugixml pugixml -DPUGIXML_BUILD_TESTS=OFF
cmake_lib jsoncpp libjsoncpp -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
  -DJSONCPP_WITH_EXAMPLE=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF -DJSONCPP_WITH_PKGCONFIG_SUPPORT=ON
cmake_lib libwebp libwebp -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
  -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF \
  -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF -DWEBP_BUILD_WEBP_JS=OFF -DWEBP_ENABLE_SIMD=OFF \
  -DWEBP_USE_THREAD=OFF
# CMake's check of a type's size reads it from the program it compiles, which emcc writes as
# JavaScript: Ogg is told wasm32's sizes.
sizes=()
for t in INT16:2 UINT16:2 U_INT16:2 INT32:4 UINT32:4 U_INT32:4 INT64:8 SHORT:2 INT:4 LONG:4 LONG_LONG:8; do
  sizes+=("-DHAVE_${t%%:*}_SIZE=TRUE" "-D${t%%:*}_SIZE=${t##*:}")
done
cmake_lib libogg libogg -DINSTALL_DOCS=OFF "${sizes[@]}"
cmake_lib libvorbis libvorbis -DOGG_ROOT="$PREFIX" -DOGG_LIBRARY="$PREFIX/lib/libogg.a" \
  -DOGG_INCLUDE_DIR="$PREFIX/include"
# SDL's own emscripten backend (video through the canvas, audio through Web Audio), no threads.
cmake_lib sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
cmake_lib sdl2-image libsdl2-image -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=OFF \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF \
  -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF $Z \
  -DPNG_LIBRARY="$PREFIX/lib/libpng.a" -DPNG_PNG_INCLUDE_DIR="$PREFIX/include"
cmake_lib sdl2-mixer libsdl2-mixer -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF \
  -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF \
  -DOgg_ROOT="$PREFIX" -DVorbis_ROOT="$PREFIX"

# SDL2_image's and SDL2_mixer's CMake builds install no pkg-config files; the game finds them so.
sdl_pc() { # name requires library
  printf 'prefix=%s\nName: %s\nDescription: %s for SDL2\nVersion: 2\nRequires: %s\nCflags: -I${prefix}/include/SDL2\nLibs: -L${prefix}/lib -l%s\n' \
    "$PREFIX" "$1" "$1" "$2" "$3" > "$PREFIX/lib/pkgconfig/$1.pc"
}
sdl_pc SDL2_image "sdl2 libpng zlib" SDL2_image
sdl_pc SDL2_mixer "sdl2 vorbisfile vorbis ogg" SDL2_mixer

# ICU: the native tools, the wasm common library, then the data cut to the breaks.
icu_dir=$(source_dir icu)
icu_stamp="$icu_dir $WASM_CFLAGS 2"
if ! built icu "$icu_stamp"; then
  printf 'web deps: icu ... '
  # The native tools are kept when they are there (they depend on the sources alone).
  [ -x "$WORK/icu-host/bin/icupkg" ] || rm -rf "${WORK:?}/icu-host"
  rm -rf "${WORK:?}/icu"
  mkdir -p "$WORK/icu-host" "$WORK/icu"
  {
    { [ -x "$WORK/icu-host/bin/icupkg" ] || (cd "$WORK/icu-host" && "$icu_dir/source/configure" --disable-tests \
      --disable-samples --disable-extras --disable-icuio --disable-layoutex --enable-static --disable-shared &&
      make -j "$JOBS"); } &&
      (cd "$WORK/icu" && emconfigure "$icu_dir/source/configure" --host=wasm32-unknown-linux-gnu \
        --with-cross-build="$WORK/icu-host" --enable-static --disable-shared --disable-tools \
        --disable-tests --disable-samples --disable-extras --disable-icuio --disable-layoutex \
        --with-data-packaging=archive --prefix="$PREFIX" CFLAGS="$WASM_CFLAGS" CXXFLAGS="$WASM_CFLAGS" &&
        mkdir -p lib bin && emmake make -j "$JOBS" -C stubdata && emmake make -j "$JOBS" -C common &&
        emmake make -C common install && emmake make -C stubdata install)
  } >> "$LOG" 2>&1
  # The common library's pkg-config file (ICU writes it in a step of the whole build only). The
  # data library is the stub: the data comes from the file in share/icu.
  mkdir -p "$PREFIX/lib/pkgconfig"
  printf 'prefix=%s\nName: icu-uc\nDescription: ICU common library\nVersion: %s\nCflags: -I${prefix}/include\nLibs: -L${prefix}/lib -licuuc -licudata\n' \
    "$PREFIX" "$(basename "$icu_dir" | sed 's/^icu_//; s/-.*//')" > "$PREFIX/lib/pkgconfig/icu-uc.pc"
  [ -f "$PREFIX/lib/libicuuc.a" ] || { echo "failed; the log is $LOG"; tail -n 30 "$LOG" >&2; exit 1; }
  echo "$icu_stamp" > "$STAMPS/icu"
  echo done
fi

# The data: the break rules of every script and the Thai dictionary (the line breaks of the
# languages without spaces between words: Chinese and Japanese break by rule, Thai by dictionary).
# The dictionaries of the other scripts the rules name (Khmer, Lao, Burmese, and the Chinese and
# Japanese words dictionary, which only word breaks use) are left out on purpose.
icu_data_stamp="$icu_stamp data 1"
if ! built icu-data "$icu_data_stamp"; then
  printf 'web deps: icu data ... '
  full=$(ls "$icu_dir"/source/data/in/icudt*l.dat)
  name=$(basename "$full" .dat)
  icupkg="$WORK/icu-host/bin/icupkg"
  export LD_LIBRARY_PATH="$WORK/icu-host/lib"
  "$icupkg" -l "$full" |
    grep -E '^(brkitr/[^/]*\.(res|brk)|brkitr/thaidict\.dict|res_index\.res|root\.res|pool\.res)$' \
      > "$WORK/icu-data.list"
  rm -rf "$WORK/icu-data" && mkdir -p "$WORK/icu-data"
  # The one file in share/icu: the page packs that directory as ICU's data directory.
  rm -rf "$PREFIX/share/icu" && mkdir -p "$PREFIX/share/icu"
  {
    # icupkg takes a list as a .txt file.
    cp "$WORK/icu-data.list" "$WORK/icu-data.txt" &&
      "$icupkg" -x "$WORK/icu-data.txt" -d "$WORK/icu-data" "$full" &&
      "$icupkg" --ignore-deps -a "$WORK/icu-data.txt" -s "$WORK/icu-data" new "$PREFIX/share/icu/$name.dat"
  } >> "$LOG" 2>&1 || {
    echo "failed; the log is $LOG"
    exit 1
  }
  echo "$icu_data_stamp" > "$STAMPS/icu-data"
  echo "done ($(stat -c %s "$PREFIX/share/icu/$name.dat") bytes)"
fi
echo "web deps: every library is in $PREFIX"
