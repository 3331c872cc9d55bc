# The project's two commands; see README.md.
.PHONY: test demo deps

# The build runs make again below this one; without this, every level of it
# prints "Entering directory" and "Leaving directory" around its work.
MAKEFLAGS += --no-print-directory

deps:
	tools/install-deps.sh

test: deps
	tools/run-tests.sh

demo: deps
	tools/demo.sh
