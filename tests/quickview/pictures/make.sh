#!/usr/bin/env bash
# Makes the picture decoders' fixtures and their references with netpbm (apt-get install
# netpbm). The outputs are committed: the tests do not need netpbm. References are binary
# netpbm files with maximum value 255 (P4 for bitmaps), which Qt's own reader reads.
#   tests/quickview/pictures/make.sh
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Sources, written as plain netpbm text so they are the same on every machine.
# A 13 x 5 bitmap: the width is not a multiple of 8.
{
  echo "P1 13 5"
  echo "1 0 1 1 0 0 1 1 1 0 0 0 1"
  echo "0 1 1 0 1 0 0 0 0 1 1 1 0"
  echo "1 1 1 1 1 1 1 1 1 1 1 1 1"
  echo "0 0 0 0 0 0 0 0 0 0 0 0 0"
  echo "1 0 0 1 0 0 1 0 0 1 0 0 1"
} >"$work/mono.pbm"
# 11 x 6 pixels in 16 colours, and 9 x 7 in many colours (more than 256 is not needed).
awk 'BEGIN { print "P3 11 6 255";
  split("0 0 0;128 0 0;0 128 0;128 128 0;0 0 128;128 0 128;0 128 128;192 192 192;" \
        "128 128 128;255 0 0;0 255 0;255 255 0;0 0 255;255 0 255;0 255 255;255 255 255", c, ";");
  for (y = 0; y < 6; y++) { line = "";
    for (x = 0; x < 11; x++) line = line " " c[(x * 3 + y * 5) % 16 + 1];
    print line } }' >"$work/c16.ppm"
awk 'BEGIN { print "P3 9 7 255";
  for (y = 0; y < 7; y++) { line = "";
    for (x = 0; x < 9; x++) line = line sprintf(" %d %d %d", (x * 29 + y * 7) % 256,
                                                   (y * 37 + x * 3) % 256, (x * y * 11) % 256);
    print line } }' >"$work/rgb.ppm"
awk 'BEGIN { print "P2 10 4 255";
  for (y = 0; y < 4; y++) { line = "";
    for (x = 0; x < 10; x++) line = line " " (x * 25 + y * 3) % 256;
    print line } }' >"$work/grey.pgm"

ref() { # source, output: the reference picture
  case "$1" in
    *.pbm) pnmtopnm <"$1" >"$2" ;;
    *) pamdepth 255 "$1" | pnmtopnm >"$2" ;;
  esac
}

# PCX: 1-bit, 4-bit (four planes: ppmtopcx's choice for 16 colours), 8-bit and 24-bit, all run-length encoded as ppmtopcx
# writes them; the references are pcxtoppm's reading (a PBM for the bitmap).
ppmtopcx <"$work/mono.pbm" >pcx1.pcx 2>/dev/null
pcxtoppm pcx1.pcx 2>/dev/null | ppmtopgm | pamthreshold -simple 2>/dev/null | pnmtopnm >pcx1.ref.pbm
ppmtopcx <"$work/c16.ppm" >pcx4.pcx 2>/dev/null
ppmtopcx -8bit <"$work/c16.ppm" >pcx8.pcx 2>/dev/null
ppmtopcx -24bit <"$work/rgb.ppm" >pcx24.pcx 2>/dev/null
for f in pcx4 pcx8 pcx24; do pcxtoppm $f.pcx 2>/dev/null | pnmtopnm >$f.ref.ppm; done

# TGA: colour-mapped (type 1/9), true colour (2/10, 24 bits), grey (3/11), each
# uncompressed and run-length encoded; references are tgatoppm's reading.
pamtotga -cmap -norle <"$work/c16.ppm" >map8.tga 2>/dev/null
pamtotga -cmap <"$work/c16.ppm" >map8rle.tga 2>/dev/null
pamtotga -rgb -norle <"$work/rgb.ppm" >rgb24.tga 2>/dev/null
pamtotga -rgb <"$work/rgb.ppm" >rgb24rle.tga 2>/dev/null
pamtotga -mono -norle <"$work/grey.pgm" >grey8.tga 2>/dev/null
pamtotga -mono <"$work/grey.pgm" >grey8rle.tga 2>/dev/null
for f in map8 map8rle rgb24 rgb24rle grey8 grey8rle; do
  tgatoppm $f.tga 2>/dev/null | pnmtopnm >$f.ref.ppm
done

# netpbm: every variant, plain and binary, the header on one line, and maximum values
# 15 (samples scaled up) and 65535 (two bytes per sample).
pnmtopnm -plain <"$work/mono.pbm" >p1.pbm
printf 'P1\n# packed digits, no blanks\n13 5\n' >p1packed.pbm
tail -n 5 "$work/mono.pbm" | tr -d ' ' >>p1packed.pbm
pnmtopnm <"$work/mono.pbm" >p4.pbm
pnmtopnm -plain <"$work/grey.pgm" >p2.pgm
pnmtopnm <"$work/grey.pgm" >p5.pgm
pnmtopnm -plain <"$work/rgb.ppm" >p3.ppm
pnmtopnm <"$work/rgb.ppm" >p6.ppm
pamdepth 15 "$work/grey.pgm" | pnmtopnm -plain >p2max15.pgm
pamdepth 65535 "$work/rgb.ppm" | pnmtopnm >p6max65535.ppm
pamdepth 1000 "$work/grey.pgm" | pnmtopnm >p5max1000.pgm
{ printf 'P6 9 7 255\n'; tail -c +$(( $(head -c 20 p6.ppm | grep -a -b -o '255' | head -1 | cut -d: -f1) + 5 )) p6.ppm; } >p6oneline.ppm
ref "$work/mono.pbm" mono.ref.pbm
ref "$work/grey.pgm" grey.ref.pgm
ref "$work/rgb.ppm" rgb.ref.ppm
ref p2max15.pgm p2max15.ref.pgm
ref p6max65535.ppm p6max65535.ref.ppm
ref p5max1000.pgm p5max1000.ref.pgm
echo "fixtures written to $(pwd)"
