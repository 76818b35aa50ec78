#!/bin/sh
# Runs one file of the page's tests with node's test runner, or those of its tests whose names
# match PATTERN; 77 (skipped) when what they need is not there, saying what.
#   run_web_test.sh NODE FILE.test.mjs [PATTERN]
set -u
node=$1
file=$2
pattern=${3:-}
if [ ! -d node_modules/puppeteer-core ]; then
  echo "skipped: no node_modules/puppeteer-core (npm ci)"
  exit 77
fi
why=$("$node" --input-type=module -e "
  import * as web from './tests/web/fixture.mjs';
  const why = web.missing();
  if (why) console.log(why);")
if [ -n "$why" ]; then
  echo "skipped: $why"
  exit 77
fi
if [ -n "$pattern" ]; then
  exec "$node" --test --test-reporter=spec --test-name-pattern="$pattern" "$file"
fi
exec "$node" --test --test-reporter=spec "$file"
