#!/usr/bin/env bash
# Builds the status web page of the demo day with the notifier and takes a picture of it
# as a phone shows it (390×844, headless Chromium): scripts/page-screenshot.sh out.png [#NNN]
# With a ticket number after "#", as a ticket's QR code opens it, the page says whether that
# number is being called. Needs a build; installs Debian's chromium when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-page-390x844.png}")
fragment=${2:-}
if ! command -v chromium > /dev/null; then
    sudo_prefix=()
    if [ "$(id -u)" -ne 0 ]; then sudo_prefix=(sudo); fi
    "${sudo_prefix[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends chromium > /dev/null
fi
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
scripts/make-demo.sh "$folder" > /dev/null
mkdir -p "$folder/Log"
# A web host that does not answer: the page is built and stays in the folder.
printf '0004 127.0.0.1\r\n0005 example.jp\r\n' > "$folder/hkserver.ini"
sjis() { sed 's/$/\r/' | iconv -f UTF-8 -t CP932; }
{
    iconv -f CP932 -t UTF-8 "$folder/rudodo.ini" | tr -d '\r'
    cat <<'INI'
[FTP INFOMATION]
FTP USER=demo
FTP CODE=20123456
FTP PORT=9
FTP MSSG0=ご来院ありがとうございます
FTP MSSG1=◆診療時間
FTP MSSG2=　午前 9:00～12:30　午後 14:00～18:30
FTP MSSG3=※木曜午後・日曜・祝日は休診です。
FTP MSSG4=順番が近づきましたら、受付までお越し下さい。
FTP MSSG5=03-1234-5678
INI
} | sjis > "$folder/ini"
mv "$folder/ini" "$folder/rudodo.ini"
QT_QPA_PLATFORM=offscreen "$folder/notifier" -JFTP || true # the page stays even when the upload fails
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$folder/chromium" --window-size=390,844 \
    --screenshot="$out" "file://$folder/index.htm$fragment" > /dev/null 2>&1
echo "$out"
