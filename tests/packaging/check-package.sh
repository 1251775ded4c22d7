#!/usr/bin/env bash
# check-package.sh PACKAGE_DIR APP_DIR
# Unpacks the package built into PACKAGE_DIR into a scratch root and checks it: its control
# fields, that its files lie where the installed program and the desktop look for them,
# that /usr/share/ardo holds the same files as the build's program folder APP_DIR, and
# that the unpacked ardo-tool reads a sample. Exits 77 (skipped) without dpkg-deb.
set -euo pipefail
package_dir=$1
app_dir=$2

if ! command -v dpkg-deb >/dev/null; then
    echo "dpkg-deb is not installed: the package is not checked"
    exit 77
fi
shopt -s nullglob
packages=("$package_dir"/ardo_*_*.deb)
if [ ${#packages[@]} -ne 1 ]; then
    echo "expected one ardo_<version>_<arch>.deb in $package_dir, found ${#packages[@]}"
    exit 1
fi
deb=${packages[0]}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The name carries the version and the architecture dpkg builds for.
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "ardo_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "file name $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Section)" = education ] || fail "section is not education"
depends=$(dpkg-deb -f "$deb" Depends)
# libpq5 and libxlsxwriter4 are opened when first used, not linked: named by hand.
for library in libqt6webenginewidgets6 libqt6widgets6 libinih1 libsodium23 libc6 libpq5 \
    libxlsxwriter4; do
    [[ $depends == *"$library "* ]] || fail "Depends lacks $library: $depends"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/ardo/ardo.conf ||
    fail "/etc/ardo/ardo.conf is not a conffile"

dpkg-deb -x "$deb" "$root"
required=(
    usr/bin/ardo usr/bin/ardo-tool
    usr/share/ardo/names.lst usr/share/ardo/logo/lgb usr/share/ardo/logo/lgt
    usr/share/ardo/logo/sub usr/share/ardo/help/index.htm usr/share/ardo/samples/fractions-5.q
    usr/share/applications/ru.ardo.Ardo.desktop
    usr/share/metainfo/ru.ardo.Ardo.metainfo.xml
    usr/share/mime/packages/ardo.xml
    usr/share/icons/hicolor/scalable/apps/ru.ardo.Ardo.svg
    usr/share/icons/hicolor/scalable/mimetypes/application-x-ardo-test.svg
    usr/share/man/man1/ardo.1.gz usr/share/man/man1/ardo-tool.1.gz
    usr/share/man/ru/man1/ardo.1.gz usr/share/man/ru/man1/ardo-tool.1.gz
    usr/share/doc/ardo/copyright usr/share/doc/ardo/changelog.gz
    usr/share/wayland-sessions/ardo-exam.desktop usr/lib/ardo/ardo-exam-session
    etc/ardo/ardo.conf
)
for file in "${required[@]}"; do
    [ -f "$root/$file" ] || fail "$file is missing"
done
[ -x "$root/usr/bin/ardo" ] && [ -x "$root/usr/bin/ardo-tool" ] || fail "programs not executable"
[ -x "$root/usr/lib/ardo/ardo-exam-session" ] || fail "the exam session's launcher is not executable"
# libpq (with the TLS and directory libraries under it) and libxlsxwriter (with libcrypto)
# are opened when first used; linked, they would be loaded at every start of either program.
for program in ardo ardo-tool; do
    if readelf -d "$root/usr/bin/$program" | grep -Eq 'NEEDED.*(libpq|libxlsxwriter)'; then
        fail "$program is linked with libpq or libxlsxwriter"
    fi
done
# The exam session needs the kiosk compositor and Qt's Wayland plugin.
for needed in cage qt6-wayland xwayland; do
    dpkg-deb -f "$deb" Depends | grep -qw "$needed" || fail "Depends lacks $needed"
done

# Nothing lies outside the places above.
while IFS= read -r file; do
    case $file in
        usr/bin/ardo | usr/bin/ardo-tool | etc/ardo/* | usr/share/ardo/* | \
            usr/share/applications/* | usr/share/metainfo/* | usr/share/mime/packages/* | \
            usr/share/icons/hicolor/* | usr/share/man/* | usr/share/doc/ardo/* | \
            usr/share/wayland-sessions/ardo-exam.desktop | usr/lib/ardo/ardo-exam-session) ;;
        *) fail "unexpected file $file" ;;
    esac
done < <(cd "$root" && find . -type f -printf '%P\n')

# /usr/share/ardo is the program folder without its executables and the pages and journals
# that running the samples leaves behind.
listing() {
    (cd "$1" && find names.lst logo help samples -type f | grep -Ev '(\.q|\.tst)\.htm$|journal\.htm$|/log\.htm$' | sort)
}
if ! diff <(listing "$app_dir") <(listing "$root/usr/share/ardo") >/dev/null; then
    fail "/usr/share/ardo differs from the program folder:"
    diff <(listing "$app_dir") <(listing "$root/usr/share/ardo") || true
fi
while IFS= read -r file; do
    cmp -s "$app_dir/$file" "$root/usr/share/ardo/$file" || fail "$file differs"
done < <(listing "$root/usr/share/ardo")

# The unpacked tool runs and reads a sample as the build's own does.
expected=$("$app_dir/ardo-tool" title "$app_dir/samples/fractions-5.q")
actual=$("$root/usr/bin/ardo-tool" title "$root/usr/share/ardo/samples/fractions-5.q") ||
    fail "the unpacked ardo-tool failed"
[ -n "$actual" ] && [ "$actual" = "$expected" ] || fail "title: '$actual', expected '$expected'"

# The unpacked program started as by a new user: it finds its files in ../share/ardo, reads
# the shipped settings file without a complaint, copies the samples into the user's own test
# folder and lists them from there.
home=$root/home
runtime=$root/runtime
mkdir -p "$home" && mkdir -m 700 "$runtime"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_DOCUMENTS_DIR \
    HOME="$home" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen \
    ARDO_SYSTEM_CONFIG="$root/etc/ardo/ardo.conf" ARDO_STATE_REPORT="$root/report" \
    "$root/usr/bin/ardo" >"$root/ardo.log" 2>&1 &
ardo_pid=$!
for _ in $(seq 300); do
    [ -s "$root/report" ] && break
    sleep 0.1
done
kill "$ardo_pid" 2>/dev/null || true
wait "$ardo_pid" 2>/dev/null || true
own=$home/.local/share/ardo/tests
samples=$(cd "$root/usr/share/ardo/samples" && find . -iname '*.q' -o -iname '*.tst' | wc -l)
listed=$(grep -c "	$own/" "$root/report" 2>/dev/null || true)
[ "$listed" -eq "$samples" ] || fail "the start dialog lists $listed tests of $own, expected $samples"
[ -f "$home/.local/state/ardo/samples-copied" ] || fail "no marker of the copied samples"
cmp -s "$root/usr/share/ardo/samples/fractions-5.q" "$own/fractions-5.q" || fail "a sample was not copied"
if grep -q "^ardo:" "$root/ardo.log"; then
    fail "the program complained:"
    grep "^ardo:" "$root/ardo.log"
fi

# The desktop files pass the desktop's own checks where they are installed.
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/ru.ardo.Ardo.desktop" \
        "$root/usr/share/wayland-sessions/ardo-exam.desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/usr/share/metainfo/ru.ardo.Ardo.metainfo.xml" >/dev/null ||
        fail "appstreamcli validate"
fi

if [ $failures -ne 0 ]; then
    echo "$failures problems in $(basename "$deb")"
    exit 1
fi
echo "$(basename "$deb"): $(cd "$root" && find . -type f | wc -l) files, layout as expected"
