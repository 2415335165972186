#!/bin/sh
# check_install_tree.sh BUILD_DIR TREE VERSION
# Installs the build into TREE as a package would lay it out under /usr, then checks that a
# desktop finds everything: the program, its manual page, the shell completion, the desktop
# entry, the metainfo and an icon at each size, the systemd units, and that AppStream accepts the tree as a whole.
build=$1 tree=$2
rm -rf "$tree"
if ! out=$(cmake --install "$build" --prefix "$tree/usr" 2>&1); then
    printf 'cmake --install failed:\n%s\n' "$out" >&2
    exit 1
fi
failed=0
fail() {
    echo "$*" >&2
    failed=1
}

cd "$tree/usr" || exit 1
for file in bin/morvane share/man/man1/morvane.1.gz \
    share/bash-completion/completions/morvane share/zsh/vendor-completions/_morvane \
    share/applications/io.github.morvane.morvane.desktop \
    share/metainfo/io.github.morvane.morvane.metainfo.xml \
    share/doc/morvane/copyright share/doc/morvane/changelog.gz \
    lib/systemd/system/morvane-serve@.service lib/systemd/user/morvane-serve@.service; do
    [ -f "$file" ] || fail "not installed: $file"
done
[ -x bin/morvane ] || fail "bin/morvane is not executable"
[ -x libexec/morvane/morvane ] || fail "libexec/morvane/morvane, the whole program, is not installed"

# bin/morvane runs a send itself and becomes the whole program for the rest: found as installed,
# and said plainly when it is missing.
version=$(bin/morvane --version 2>&1) || fail "the installed program does not start: $version"
[ "$version" = "morvane $3" ] || fail "the installed program says \"$version\", not \"morvane $3\""
mv libexec/morvane/morvane libexec/morvane/moved
said=$(LANG=C.UTF-8 bin/morvane --version 2>&1)
status=$?
mv libexec/morvane/moved libexec/morvane/morvane
[ $status -eq 1 ] || fail "without the whole program, --version ended with $status, not 1"
case $said in
*"The rest of morvane ($tree/usr/libexec/morvane/morvane"*"cannot be started: No such file or directory. Install the program again.") ;;
*) fail "without the whole program, morvane said: $said" ;;
esac

for size in 64 128; do
    icon=share/icons/hicolor/${size}x${size}/apps/morvane.png
    file -b "$icon" | grep -q "^PNG image data, $size x $size," \
        || fail "$icon is not a $size x $size PNG: $(file -b "$icon")"
done
svg=share/icons/hicolor/scalable/apps/morvane.svg
xmllint --noout "$svg" || fail "$svg is not well-formed XML"
file -b "$svg" | grep -q "^SVG" || fail "$svg is not an SVG picture: $(file -b "$svg")"

page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l share/man/man1/morvane.1.gz 2>&1) \
    && printf '%s\n' "$page" | grep -q "^NAME" || fail "the installed manual page does not read"

sh "$(dirname "$0")/quiet.sh" appstreamcli validate-tree --no-net --strict --pedantic "$tree" \
    || fail "AppStream does not accept the installed tree"
exit $failed
