# The project's two commands; see README.md.
.PHONY: test demo deps

deps:
	tools/install-deps.sh

test: deps
	tools/run-tests.sh

demo: deps
	tools/demo.sh
