#!/bin/sh
# Runs one file of node tests of the page's module; 77 (skipped) without the page.
#   run_node_test.sh NODE FILE.test.mjs
set -u
if [ ! -f "$ZB_WEB_PAGE/sbsim-page.js" ]; then
  echo "skipped: no $ZB_WEB_PAGE/sbsim-page.js (cmake --build build --target web)"
  exit 77
fi
exec "$1" --test --test-reporter=spec "$2"
