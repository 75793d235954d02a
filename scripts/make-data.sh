#!/usr/bin/env bash
# Draws the pictures and makes the sounds of the installation data (data/).
# The results are committed; run this again only to change them.
# Needs: imagemagick, sox, fonts-ipafont-gothic, fonts-liberation2.
set -euo pipefail
cd "$(dirname "$0")/../data"
mkdir -p image

digit_font=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
kana_font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf

# One bold digit on a transparent ground, with a dark outline so that it stays legible
# on any panel colour.
draw_digit() { # text colour file
    convert -size 160x240 xc:none -font "$digit_font" -pointsize 250 -gravity center \
        -stroke '#202020' -strokewidth 6 -fill "$2" -annotate +0+6 "$1" \
        -stroke none -fill "$2" -annotate +0+6 "$1" "image/$3"
}

# Every colour keeps at least 4.5:1 contrast with the display's navy (15, 37, 64), so
# that the figures read from across a waiting room.
for d in 0 1 2 3 4 5 6 7 8 9; do
    draw_digit "$d" '#5aa0ff' "${d}b.gif"   # waiting count (5.8:1)
    draw_digit "$d" '#c58cff' "${d}br.gif"  # counter number in the call panel (6.3:1)
    draw_digit "$d" '#3cb43c' "${d}g.gif"   # waiting time up to 40 minutes (5.7:1)
    draw_digit "$d" '#f08c00' "${d}o.gif"   # waiting time 41 to 150 minutes (6.2:1)
    draw_digit "$d" '#ff4a4a' "${d}r.gif"   # called number (4.7:1)
done
draw_digit "-" '#3cb43c' "-g.gif"

# Captions: white bold Japanese text on a coloured band with rounded corners.
draw_title() { # text width height background file
    convert -size "$2x$3" xc:none -fill "$4" -draw "roundrectangle 0,0 $(($2 - 1)),$(($3 - 1)) 18,18" \
        -font "$kana_font" -pointsize $(($3 * 62 / 100)) -gravity center \
        -stroke white -strokewidth 2 -fill white -annotate +0+0 "$1" "image/$5"
}

draw_title "ただ今のお待ち人数" 720 110 '#1e64dc' taitol1.gif
draw_title "ただ今のお待ち時間" 720 110 '#2a8a3a' taitol2.gif
draw_title "分" 110 110 '#2a8a3a' taitol3.gif
draw_title "番号" 300 110 '#c0102a' taitol4.gif
draw_title "番の方" 330 110 '#c0102a' taitol5.gif

# Call chime: a soft two-tone "ding-dong", then a little silence.
sox -n -r 44100 -c 1 -b 16 /tmp/ding.wav synth 0.55 sine 880 fade l 0.01 0.55 0.45 vol 0.5
sox -n -r 44100 -c 1 -b 16 /tmp/dong.wav synth 0.85 sine 698.5 fade l 0.01 0.85 0.75 vol 0.5
# The sentence follows 1.5 s after the chime starts: the chime must be over by then.
sox /tmp/ding.wav /tmp/dong.wav chime.wav pad 0 0.05
# Barcode accepted: one short high beep.
sox -n -r 44100 -c 1 -b 16 barred.wav synth 0.12 sine 2000 fade l 0.005 0.12 0.03 vol 0.4
rm -f /tmp/ding.wav /tmp/dong.wav

# The first-use notice picture.
convert -size 520x300 xc:'#f4f8ff' -fill '#1e64dc' -draw "roundrectangle 10,10 509,289 24,24" \
    -font "$kana_font" -fill white -pointsize 40 -gravity north -annotate +0+40 "番号案内システム" \
    -pointsize 26 -annotate +0+130 "はじめてお使いになる前に" -annotate +0+180 "接続と設定をご確認下さい。" \
    image/first_info.png

# The status page template: Shift_JIS with CR LF, as the notifier fills and uploads it.
# Placeholders: BColor Imm Idd Ihh Inn Ititle Iname Imssg1-Imssg5 Imaciban Inban Ibmsg.
cat <<'HTML' | sed 's/$/\r/' | iconv -f UTF-8 -t CP932 > index.htm_
<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">
<html lang="ja">
<head>
<meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">
<meta http-equiv="refresh" content="60">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Ititle 呼出状況</title>
<style type="text/css">
body { margin: 0; font-family: sans-serif; font-size: 17px; line-height: 1.5; }
td { padding: 6px 10px; }
.called { font-size: 2.6em; line-height: 1.3; word-spacing: .25em; }
.called font { font-size: 100% !important; }
</style>
</head>
<body bgcolor="#BColor" text="#222222">
<table width="100%" cellpadding="6" cellspacing="0" border="0">
<tr><td align="center"><font size="+2"><b>Ititle</b></font></td></tr>
<tr><td align="center"><font size="+1">Iname</font></td></tr>
<tr><td align="center">Imm月Idd日 Ihh時Inn分 現在の呼出状況</td></tr>
<tr><td align="center" bgcolor="#ffffff"><font size="-1">ただ今お呼びしている番号</font><br><div class="called">Inban</div></td></tr>
<tr><td align="center">Imaciban</td></tr>
<tr><td align="center"><font color="#c00000">Ibmsg</font></td></tr>
<tr><td>Imssg1</td></tr>
<tr><td>Imssg2</td></tr>
<tr><td>Imssg3</td></tr>
<tr><td>Imssg4</td></tr>
<tr><td align="center">Imssg5</td></tr>
</table>
</body>
</html>
HTML
