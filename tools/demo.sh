#!/usr/bin/env bash
# The program's main job: write a page from a folder of Internet shortcuts.
set -euo pipefail
echo "Brambleleaf Gold cannot write a page yet: the main window and the page"
echo "generator are still being built. 'make test' builds and tests what exists."
exit 1
