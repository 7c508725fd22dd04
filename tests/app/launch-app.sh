#!/bin/sh
# WebKitWebDriver starts this in place of the app. It gives the app the test's own home
# folder (so no test touches a real profile) and records how the app ended.
# usage: launch-app.sh HOME_FOLDER APP
home=$1
app=$2
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
# A test may give the app more of a desktop (a session bus, say) in HOME/launch.env.
[ -f "$home/launch.env" ] && . "$home/launch.env"
# The driver kills this script when its session ends; the app runs in a child of its
# own so that it can still finish closing by itself and leave its exit status.
(
  "$app" >>"$home/app.log" 2>&1 &
  echo $! >"$home/app.pid"
  wait $!
  echo $? >"$home/app.status"
) &
wait $!
