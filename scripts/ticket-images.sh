#!/usr/bin/env bash
# Prints one ticket of the demo day on each paper (58 mm and 80 mm rolls, card paper)
# through the PDF printer of the tests and saves each as a picture:
# scripts/ticket-images.sh OUTDIR (needs a build; starts the print system and points the
# test printer at a folder of its own: start it again for the tests afterwards).
set -euo pipefail
cd "$(dirname "$0")/.."
outdir=$(realpath -m "${1:-.}")
pdfs=$(mktemp -d)
folder=$(mktemp -d)
trap 'rm -rf "$folder" "$pdfs"' EXIT
scripts/cups-test-printer.sh start "$pdfs"
scripts/make-demo.sh "$folder" > /dev/null
mkdir -p "$outdir"
for paper in 58 80 card; do
    card=0 width=$paper
    if [ "$paper" = card ]; then card=1 width=80; fi
    iconv -f CP932 -t UTF-8 "$folder/rudodo.ini" | sed "s/^OUTPUT=.*/OUTPUT=cups/; s/^PAPER=.*/PAPER=$width/;
        s/^CARD PRINTER=.*/CARD PRINTER=$card/; s/^\[MAIL INFOMATION\]/&/" | iconv -f UTF-8 -t CP932 > "$folder/ini"
    mv "$folder/ini" "$folder/rudodo.ini"
    if ! grep -q 'QR MSSG' "$folder/rudodo.ini"; then
        printf '[MAIL INFOMATION]\r\nUSER ID=sakura\r\nDOMAIN=example.jp\r\nQR MSSG=1\r\n' >> "$folder/rudodo.ini"
    fi
    rm -f "$pdfs"/*.pdf
    QT_QPA_PLATFORM=offscreen PRINTER=RUDODO_TEST_PDF "$folder/ticketer" -issue
    for _ in $(seq 300); do
        ls "$pdfs"/*.pdf > /dev/null 2>&1 && [ -z "$(lpstat -o RUDODO_TEST_PDF)" ] && break
        sleep 0.1
    done
    pdftoppm -r 200 -png -singlefile "$(ls "$pdfs"/*.pdf | head -1)" "$outdir/ticket-$paper"
    echo "$outdir/ticket-$paper.png"
done
