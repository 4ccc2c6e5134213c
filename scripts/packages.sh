# The Debian packages each task needs, and the one function that installs the
# missing ones.  Sourced by scripts/test, scripts/run, scripts/package and
# tests/memcheck/run.

# Compiler, build system and the libraries the program links; ATK and
# atk-bridge for the accessibility module, which the program loads only
# when a screen reader's bus runs.
BUILD_PACKAGES=(g++ make cmake pkg-config libpng-dev
    libx11-dev libx11-xcb-dev libxcb1-dev libxcb-shape0-dev libxext-dev libxrender-dev libxft-dev
    libfontconfig-dev libfreetype-dev libxcb-randr0-dev libxcb-xfixes0-dev libxfixes-dev
    fonts-liberation2 libatk1.0-dev libatk-bridge2.0-dev)

# The unit tests, and the artwork generator, which the tests run once more to
# prove the committed pictures are exactly what it draws; the end-to-end
# tests' X server, window manager and input, and the Wayland compositor
# with XWayland that some of them run the program under; strace, to prove a
# whole run writes no file; a session bus, the accessibility bus's launcher
# and libatspi, the screen reader's library that the accessibility tests
# read the program through.
TEST_PACKAGES=(libgtest-dev python3 python3-cairo python3-pil python3-numpy fontconfig fonts-texgyre
    libxtst-dev xvfb openbox desktop-file-utils appstream weston xwayland strace
    dbus-daemon at-spi2-core libatspi2.0-dev)

# The Debian package: CPack's DEB generator reads the binary's dependencies
# through dpkg-shlibdeps and Debian's build flags from dpkg-buildflags;
# lintian checks the result, appstreamcli the metainfo in it.
PACKAGE_PACKAGES=(dpkg-dev lintian appstream)

# The memory check, tests/memcheck/run: scripts/test runs it briefly.
MEMCHECK_PACKAGES=(valgrind)

# The benchmarks (bench/run): the same server and window manager, the
# reference programs xeyes, oclock (x11-apps) and xteddy, what the
# measuring tool watches the server with (DAMAGE, XTEST, X-Resource), and a
# session bus with the accessibility bus's launcher for the rows "with an
# accessibility bus".
BENCH_PACKAGES=(xvfb openbox x11-apps xteddy libxdamage-dev libxtst-dev libxres-dev
    dbus-daemon at-spi2-core)

# The fuzz targets (scripts/fuzz): clang with libFuzzer and the sanitizers'
# run-time libraries.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

# The Windows build (scripts/build-windows): the MinGW-w64 cross compiler
# for 32-bit Windows with the posix thread model that C++20's threads need,
# and its binutils (windres compiles the resources; objdump shows what the
# executable imports).  The resource embedder runs on the build machine, so
# BUILD_PACKAGES come too.
WINDOWS_PACKAGES=(g++-mingw-w64-i686-posix binutils-mingw-w64-i686)

# Its tests (scripts/build-windows --test): GoogleTest's sources, built for
# the target; 32-bit Wine to run them (wine32 is an i386 package: the
# machine needs that architecture, see need_architecture); icoutils'
# wrestool and icotool and Python to read the resources back from the .exe.
WINDOWS_TEST_PACKAGES=(googletest wine wine32:i386 icoutils python3)

# run_as_root CMD...: runs a command as root, through sudo when not root.
run_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "tumbalo: this needs root: $*" >&2
        echo "tumbalo: run it as root, or install sudo" >&2
        return 1
    fi
}

# need_architecture ARCH: lets dpkg install packages of ARCH too (wine32:i386
# on an amd64 machine); need_packages then updates the package lists.
need_architecture() {
    [ "$(dpkg --print-architecture)" = "$1" ] && return 0
    dpkg --print-foreign-architectures | grep -qx "$1" && return 0
    echo "tumbalo: adding the $1 architecture to dpkg" >&2
    run_as_root dpkg --add-architecture "$1"
}

# need_packages PKG...: installs those not installed yet, through sudo when not root.
need_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null)" != installed ]; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            as_root=(sudo)
        else
            echo "tumbalo: these Debian packages are missing: ${missing[*]}" >&2
            echo "tumbalo: install them as root (apt-get install ${missing[*]}), or install sudo" >&2
            return 1
        fi
    fi
    echo "tumbalo: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -q -o DPkg::Lock::Timeout=600 </dev/null
    "${as_root[@]}" apt-get install -y -q -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}" </dev/null
}
