#!/usr/bin/env bash
# Renders the PNG icons of the desktop entry from the scalable icon (GStreamer's rsvg decoder).
# The PNGs are kept in the repository; run this after changing the SVG.
set -euo pipefail
icons=$(cd "$(dirname "$0")/../packaging/icons" && pwd)
name=com.vexosystems.CameraPlayer
for size in 48 256; do
  gst-launch-1.0 -q filesrc location="$icons/$name.svg" ! rsvgdec ! videoconvert ! video/x-raw,format=RGBA \
    ! videoscale ! video/x-raw,width=$size,height=$size ! pngenc snapshot=true \
    ! filesink location="$icons/$name-$size.png"
done
