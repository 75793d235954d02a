#!/usr/bin/env bash
# Starts the print system with a PDF printer "RUDODO_TEST_PDF" for the card printing tests:
# scripts/cups-test-printer.sh start OUTDIR | stop. Needs root (through sudo otherwise).
set -euo pipefail
sudo_prefix=()
if [ "$(id -u)" -ne 0 ]; then sudo_prefix=(sudo); fi
queue=RUDODO_TEST_PDF
case "${1:-}" in
start)
    out=$2
    mkdir -p "$out" && chmod 1777 "$out"
    if ! lpstat -r 2> /dev/null | grep -q 'is running'; then
        "${sudo_prefix[@]}" sh -c '/usr/sbin/cupsd > /dev/null 2>&1'
        for _ in $(seq 100); do lpstat -r 2> /dev/null | grep -q 'is running' && break; sleep 0.1; done
    fi
    printf 'Out %s\nAnonDirName %s\nUserUMask 0022\nLabel 2\n' "$out" "$out" |
        "${sudo_prefix[@]}" tee /etc/cups/cups-pdf-rudodo.conf > /dev/null
    "${sudo_prefix[@]}" lpadmin -p "$queue" -E -v cups-pdf:/rudodo -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd
    "${sudo_prefix[@]}" lpadmin -d "$queue"
    ;;
stop)
    "${sudo_prefix[@]}" lpadmin -x "$queue" 2> /dev/null || true
    ;;
*)
    echo "usage: $0 start OUTDIR | stop" >&2
    exit 2
    ;;
esac
