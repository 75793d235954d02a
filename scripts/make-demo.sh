#!/usr/bin/env bash
# Lays out a demo installation folder (default: demo/) with sample settings and a day
# list holding some tickets, some of them called a few minutes ago. The station opens in a
# window 1350×1080 (at 96 dpi) with room for the keypad to its right on a 1920×1080 screen.
set -euo pipefail
cd "$(dirname "$0")/.."
demo=${1:-demo}
rm -rf "$demo"
cmake --install "${RUDODO_BUILD:-build}" --prefix "$demo" > /dev/null
mkdir -p "$demo/temp"

# Text files shared with the ticket machine are Shift_JIS with CR LF.
sjis() { sed 's/$/\r/' | iconv -f UTF-8 -t CP932; }

day=$(date +%y%m%d)
sjis > "$demo/rudodo.ini" <<INI
[USER INFOMATION]
TODAY=$day
MLOCK=0
SLOCK=0
PLOCK=
S_EXIT=0
S_DOWN=0
FORM=0
K_ANNAI=1
WIDTH=20250
HEIGHT=16200
RUDODO 1=020
USER TIME=24

[RUDODO1 INFOMATION]
USER NAME=さくら歯科クリニック
SHOP COLOR=3
FIRST NO=1
FIRST CLEA=1
PAGE=1
BAR CODE=1
MSSG 1=番号をお呼びするまで、待合室でお待ちください。
MSSG 2=本日はご来院ありがとうございます。
MSSG 6=

[PRINT1 INFOMATION]
CARD PRINTER=0

[DISPLAY INFOMATION]
MSSG 1=※このメッセージをダブルクリックすると、この画面を終了できます。
MSSG 2=※表示中の番号の方は、会計窓口へお越し下さい。
MSSG 3=番号をお呼びするまで、しばらくお待ち下さい。
MACHI=1
MACHI TIME=1
TIME CALC= 6
TALK SELECT=1
CALL TIME=  5
COUNTER=番窓口
NUMB=0
NEWS=0
TOUCH IMAGE=3
TYPE=0
SHUKEI PRINT=1

[TABLE INFOMATION]
HOST=

[TICKETER]
MODE=window
OUTPUT=none
PAPER=80
DAY=$day
INI

# Tickets 001 to 020 from 09:00 on: completed, called in the last minutes, waiting.
now=$(date +%s)
{
    for n in $(seq 1 20); do
        number=$(printf '%03d' "$n")
        issued=$(date -d "@$((now - 3600 + n * 120))" +%H:%M:%S)
        called="" counter="" status="" done_at=""
        if [ "$n" -le 6 ]; then
            called=$(date -d "@$((now - 1800 + n * 60))" +%H:%M:%S); status="済"; done_at=$called
        elif [ "$n" -le 11 ]; then
            called=$(date -d "@$((now - 300 + n * 20))" +%H:%M:%S); status="呼"; counter=$(( (n % 3) + 1 ))
        fi
        printf '%s\t%s\t%s\t%s\t%s\t\t\t\t\t%s\t\n' "$number" "$issued" "$called" "$counter" "$status" "$done_at"
    done
} | sjis > "$demo/temp/$day.tmp"
echo "Demo installation folder: $(cd "$demo" && pwd)"
