#!/usr/bin/env bash
# Renders the application mark into the PNG sizes the portal and the window use.
# The PNGs are committed so builds need no image tools; run this after editing the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
svg=portal/icons/quillorn-mark.svg
for size in 192 512; do
  rsvg-convert -w "$size" -h "$size" "$svg" -o "portal/icons/icon-$size.png"
done
for size in 16 24 32 48 64 72 96 128 256; do
  rsvg-convert -w "$size" -h "$size" "$svg" -o "shell/resources/icons/icon-$size.png"
done
