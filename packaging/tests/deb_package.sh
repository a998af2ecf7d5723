#!/bin/sh
# The Debian package: its name, control data and file list, then its contents unpacked into a
# throw-away root where the system user and the folders are made as the maintainer script
# makes them.
set -u
build=$1
version=$2
for tool in cpack:cmake dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev systemd-sysusers:systemd systemd-tmpfiles:systemd; do
    command -v "${tool%%:*}" >/dev/null || { echo "skipped: ${tool%%:*} missing (package ${tool#*:})"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bad=0
check() {
    if ! eval "$1"; then
        echo "failed: $2"
        bad=1
    fi
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; echo "cpack failed"; exit 1; }
deb=$work/tessera-suite_${version}_amd64.deb
[ -f "$deb" ] || { ls "$work"; echo "no $deb"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libc6 libstdc++6 libpcap0.8 systemd; do
    check 'echo "$depends" | grep -q "\\b$package\\b"' "Depends lacks $package"
done
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
for path in ./usr/bin/nexad ./usr/bin/Cellbridge ./usr/bin/Wirestat ./usr/include/nexa/nexa.h \
    ./usr/lib/systemd/system/nexad@.service ./usr/lib/sysusers.d/tessera.conf \
    ./usr/lib/tmpfiles.d/tessera.conf ./etc/tessera/plant.env ./etc/tessera/Tessera2000.ini \
    ./usr/share/tessera/examples/plant.do \
    $([ "${KR_MAN_PAGES:-1}" = 1 ] && echo ./usr/share/man/man1/nexad.1); do
    check 'grep -qx "$path" "$work/files"' "package lacks $path"
done
check 'grep -q "^./usr/lib/.*libnexaclient.so.0" "$work/files"' "package lacks libnexaclient.so.0"
check '! grep -q "^./usr/local" "$work/files"' "package holds files under /usr/local"
check 'dpkg-deb -I "$deb" conffiles | grep -qx /etc/tessera/plant.env' "plant.env is no conffile"

root=$work/root
mkdir -p "$root"
dpkg-deb -x "$deb" "$root"
check 'grep -qx "ExecStart=/usr/bin/nexad \${NEXA_DO_FILE}" "$root/usr/lib/systemd/system/nexad@.service"' \
    "nexad@.service does not start /usr/bin/nexad"
check '! grep -rq "$build" "$root/usr/lib/systemd" "$root/etc"' "the build folder leaks into the package"
check 'grep -qx "DoPath=/etc/tessera/plant" "$root/etc/tessera/Tessera2000.ini"' "DoPath is not /etc/tessera/plant"

# What the maintainer script does, in the throw-away root (owners need root).
if [ "$(id -u)" -ne 0 ]; then
    echo "not root: the user and folders of the maintainer script are not tried"
    exit $bad
fi
mkdir -p "$root/etc"
touch "$root/etc/passwd" "$root/etc/group" "$root/etc/shadow" "$root/etc/gshadow"
systemd-sysusers --root="$root" >"$work/sysusers.log" 2>&1 || { cat "$work/sysusers.log"; bad=1; }
check 'grep -q "^tessera:" "$root/etc/passwd"' "no user tessera"
check 'grep -q "^dialout:.*tessera" "$root/etc/group"' "tessera is not in dialout"
systemd-tmpfiles --root="$root" --create >"$work/tmpfiles.log" 2>&1 || { cat "$work/tmpfiles.log"; bad=1; }
for folder in var/lib/tessera var/log/tessera var/lib/tessera/quadsim; do
    check '[ -d "$root/$folder" ]' "no /$folder"
done
check '[ -f "$root/var/lib/tessera/Busgate.CFG" ]' "no Busgate.CFG in /var/lib/tessera"
check '[ "$(readlink "$root/var/lib/tessera/Tessera2000.ini")" = /etc/tessera/Tessera2000.ini ]' \
    "Tessera2000.ini does not point to /etc/tessera"
exit $bad
