# SPDX-License-Identifier: MIT
# Set-up, build, run and test. Each target installs what it needs and is
# missing first (Debian, via scripts/install-deps.sh): `make build`, `make
# run` and `make package` the build packages only, the targets that run
# tests, benchmarks or the Windows build the test packages too
# (scripts/packages.txt lists both groups).

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= 2

WINDOWS_DIR ?= build-windows
WINDOWS_ARCHS ?= i686 x86_64

# WERROR=ON builds with every compiler warning an error (MAILVANE_WERROR),
# as `make test` does; WERROR=OFF turns it off again. Unset, a tree keeps
# what it was configured with.
test windows-test windows: WERROR ?= ON

.PHONY: all deps configure build run check test node-modules bench package format clean windows windows-test windows-zip

all: build

# The package groups `deps` installs; the targets below that need more set
# their own, which holds for their prerequisites too (GNU make).
DEPS_GROUPS = build
check test windows windows-test windows-zip bench: DEPS_GROUPS = build test

deps:
	@./scripts/install-deps.sh $(DEPS_GROUPS)

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
			$(if $(WERROR),-DMAILVANE_WERROR=$(WERROR)); \
	elif [ -n "$(WERROR)" ] && \
		! grep -qx 'MAILVANE_WERROR:BOOL=$(WERROR)' $(BUILD_DIR)/CMakeCache.txt; then \
		cmake -S . -B $(BUILD_DIR) -DMAILVANE_WERROR=$(WERROR); \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ] && [ -z "$${QT_QPA_PLATFORM:-}" ]; then \
		echo "No display here, so the window can't open. Building an example form instead:"; \
		echo "  $(BUILD_DIR)/tools/mailvane-gen --script $(BUILD_DIR)/contact.php --to webmaster@example.com"; \
		./$(BUILD_DIR)/tools/mailvane-gen --script $(BUILD_DIR)/contact.php --to webmaster@example.com && \
		echo "(snippet above; handler script in $(BUILD_DIR)/contact.php)"; \
		echo "Run 'make run' from a desktop session, or 'xvfb-run -a $(BUILD_DIR)/app/mailvane', for the window."; \
	else \
		./$(BUILD_DIR)/app/mailvane; \
	fi

# The quick loop while developing: the Linux tree and its tests only;
# tests may skip.
check: build node-modules
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The full suite, as CI runs it, warnings as errors: the Linux tree and its
# tests first, so a Linux failure shows before the Windows trees are built
# (Qt for Windows takes half an hour on a new machine), then the Windows
# trees under Wine. After each suite, scripts/check-skips.sh fails the run
# when a test skipped that tests/allowed-skips.txt doesn't allow.
test: build node-modules
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	./scripts/check-skips.sh $(BUILD_DIR)
	$(MAKE) --no-print-directory windows-test WERROR=$(WERROR)

# The npm packages the tests run (PHP compiled to WebAssembly for the PHP
# version matrix, the Nu HTML checker and axe-core), exactly as
# tests/package-lock.json pins them. npm ci
# runs again only when the lock or the package list changed; no install
# scripts run (the packages need none, and they would fetch from outside
# the registry: vnu-jar's would download a Java, the tests use Debian's).
NODE_MODULES_STAMP = tests/node_modules/.package-lock.json

node-modules: $(NODE_MODULES_STAMP)

$(NODE_MODULES_STAMP): tests/package-lock.json tests/package.json | deps
	cd tests && npm ci --ignore-scripts --no-audit --no-fund
	@touch $@

# Cross-builds the core, the tools and their tests for 32- and 64-bit
# Windows (mingw-w64) into $(WINDOWS_DIR)/<arch>/, fetching and building
# libjpeg-turbo for each first (kept in $(WINDOWS_DIR)/deps/); for 64-bit
# also Qt for Windows (once, into its cache; see the README), the window
# program and its tests.
windows: deps
	@for arch in $(WINDOWS_ARCHS); do \
		MAILVANE_WERROR=$(WERROR) \
			./scripts/build-windows.sh $(WINDOWS_DIR) $$arch $(BUILD_TYPE) $(JOBS) || exit 1; \
	done

# The Windows tests under Wine, one suite per architecture. The canary's
# line afterwards shows that programs of that architecture really ran (or
# why none could).
windows-test: windows
	@for arch in $(WINDOWS_ARCHS); do \
		echo "== Windows $$arch, under Wine"; \
		ctest --test-dir $(WINDOWS_DIR)/$$arch --output-on-failure -j $(JOBS) || exit 1; \
		./scripts/check-skips.sh $(WINDOWS_DIR)/$$arch || exit 1; \
		ctest --test-dir $(WINDOWS_DIR)/$$arch -R '^wine\.canary$$' -V 2>&1 | \
			grep -E 'mailvane wine canary|SKIPPED' | sed "s/^[0-9]*: /$$arch: /"; \
	done

# The Debian package: $(BUILD_DIR)/mailvane_<version>_<arch>.deb.
package: build
	cd $(BUILD_DIR) && cpack -G DEB -B $(CURDIR)/$(BUILD_DIR)/cpack
	mv $(BUILD_DIR)/cpack/mailvane_*.deb $(BUILD_DIR)/

# The 64-bit Windows zip: the three programs, the Qt DLLs and plugins the
# window program loads, the licence and a README.
windows-zip: deps
	@MAILVANE_QT_ARCHS=x86_64 ./scripts/build-windows.sh $(WINDOWS_DIR) x86_64 $(BUILD_TYPE) $(JOBS)
	@version=$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(WINDOWS_DIR)/x86_64/CMakeCache.txt); \
		zip=mailvane-$$version-win64.zip; \
		cp $(WINDOWS_DIR)/x86_64/$$zip $(WINDOWS_DIR)/$$zip && \
		echo "$(WINDOWS_DIR)/$$zip: $$(wc -c <$(WINDOWS_DIR)/$$zip) bytes"

bench: build
	./bench/run.sh $(BUILD_DIR)

format:
	find app brandedexe branding bench core generator platform selfimage tests tools \
		\( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_DIR)/i686 $(WINDOWS_DIR)/x86_64
